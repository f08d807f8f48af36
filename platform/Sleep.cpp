#include "platform/Sleep.h"

#include <cerrno>
#include <ctime>

void SleepMilliseconds(unsigned int milliseconds) noexcept {
  struct timespec left;
  left.tv_sec = static_cast<time_t>(milliseconds / 1000);
  left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // A signal cuts the sleep short; sleep the rest.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
