// The administration tool's program: its one application object.

#include "admin/AdminApplication.h"

namespace {
AdminApplication application;
}  // namespace
