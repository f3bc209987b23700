/*
 * Only proves the public header compiles and the test binary links.
 */
#include <gtest/gtest.h>

#include "diz.h"

TEST(Library, HeaderCompilesAndLinks) { SUCCEED(); }
