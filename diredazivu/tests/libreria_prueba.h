// Fixture of the tests that call the built libdiredazivu.so through dlopen.
#pragma once
#include <gtest/gtest.h>

#include "shared_library.h"

class LibreriaDiredazivu : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lib_.ok()) << lib_.error(); }
  template <typename F>
  F simbolo(const char* nombre) {
    return lib_.function<F>(nombre);
  }
  testsupport::SharedLibrary lib_{LIBRARY_SO};
};
