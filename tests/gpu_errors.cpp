// Every error the GPU raises while a test runs fails that test: the OpenGL
// contexts the tests make report their errors here.
#include "platform/gpu.h"

#include <gtest/gtest.h>

namespace Trel::testing {
namespace {

const bool installed = [] {
    platform::SetGpuErrorReporter(
        [](const std::string& message) { ADD_FAILURE() << "GL error: " << message; });
    return true;
}();

} // namespace
} // namespace Trel::testing
