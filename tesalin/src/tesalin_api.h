// Visibility of the library's class interface: the library is built with
// hidden visibility, so every exported class and free function carries this.
#pragma once

#define TESALIN_API __attribute__((visibility("default")))
