# The version of this build, from the project's version: writes
# version/BuildVersion.h into the build folder once, at configure time, and
# offers it to the layers and programs through the skimbolt_version target.
# A missing fourth part (the build number) counts as 0.

set(SKIMBOLT_VERSION_MAJOR_MINOR "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
if(PROJECT_VERSION_PATCH STREQUAL "")
  set(SKIMBOLT_VERSION_SHORT "${SKIMBOLT_VERSION_MAJOR_MINOR}.0")
else()
  set(SKIMBOLT_VERSION_SHORT "${SKIMBOLT_VERSION_MAJOR_MINOR}.${PROJECT_VERSION_PATCH}")
endif()
if(PROJECT_VERSION_TWEAK STREQUAL "")
  set(SKIMBOLT_VERSION_BUILD 0)
else()
  set(SKIMBOLT_VERSION_BUILD "${PROJECT_VERSION_TWEAK}")
endif()
set(SKIMBOLT_VERSION_FULL "${SKIMBOLT_VERSION_SHORT}.${SKIMBOLT_VERSION_BUILD}")
set(_code "00${SKIMBOLT_VERSION_BUILD}")
string(LENGTH "${_code}" _length)
math(EXPR _start "${_length} - 3")
string(SUBSTRING "${_code}" ${_start} 3 _code)
set(SKIMBOLT_RELEASE_CODE "R${_code}")

set(_generated "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/BuildVersion.h.in" "${_generated}/version/BuildVersion.h" @ONLY)
add_library(skimbolt_version INTERFACE)
target_include_directories(skimbolt_version INTERFACE "${_generated}")
