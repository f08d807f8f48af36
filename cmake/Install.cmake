# What `cmake --install` puts where, for the Debian package and for anyone who
# installs by hand. The Apache glue, the starting configuration and the registry
# stand-in belong to the package (debian/); this file places the built pieces.
#
#   <prefix>/lib/velkora/libVelkora.so            the filter
#   <prefix>/lib/velkora/cgi-bin/                 VelkoraConfig and dumper
#   <prefix>/share/velkora/pictures/              the administration tool's pictures
#   <prefix>/bin/velkora-rewrite                  with its man page
#   Apache's module folder (apxs LIBEXECDIR)      mod_velkora.so
include(GNUInstallDirs)

# Not CMAKE_INSTALL_LIBDIR: the filter and the CGI programs are private to the
# system and named by path in Apache's configuration, so they keep one place.
set(VELKORA_INSTALL_LIBDIR "lib/velkora" CACHE STRING "Folder of the filter library and the CGI programs")
set(VELKORA_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/velkora" CACHE STRING "Folder of the administration tool's pictures")

if(TARGET Velkora)
  install(TARGETS Velkora LIBRARY DESTINATION ${VELKORA_INSTALL_LIBDIR})
endif()
foreach(program VelkoraConfig dumper)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${VELKORA_INSTALL_LIBDIR}/cgi-bin)
  endif()
endforeach()
if(TARGET VelkoraConfig)
  file(GLOB velkora_pictures ${PROJECT_SOURCE_DIR}/admin/pictures/*.gif)
  install(FILES ${velkora_pictures} DESTINATION ${VELKORA_INSTALL_DATADIR}/pictures)
endif()
if(TARGET velkora-rewrite)
  install(TARGETS velkora-rewrite RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/velkora-rewrite.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Apache loads modules from its own folder, whatever the prefix.
if(TARGET mod_velkora)
  find_program(VELKORA_APXS NAMES apxs apxs2)
  execute_process(COMMAND ${VELKORA_APXS} -q LIBEXECDIR OUTPUT_VARIABLE velkora_apache_modules
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(VELKORA_APACHE_MODULE_DIR "${velkora_apache_modules}" CACHE PATH "Folder Apache loads modules from")
  install(TARGETS mod_velkora LIBRARY DESTINATION ${VELKORA_APACHE_MODULE_DIR})
endif()
