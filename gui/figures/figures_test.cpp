/*
 * Registers one empty test that passes whenever it runs.
 */
#include <gtest/gtest.h>
TEST(Figures, Placeholder) {}
