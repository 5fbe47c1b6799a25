#include "win/module_instance.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

int g_dataOfThisProgram = 0;
int CodeOfThisProgram() { return g_dataOfThisProgram; }

// Any address inside a loaded object answers that object's handle; heap memory belongs to none.
TEST(ModuleInstance, EachLoadedObjectAnswersItsOwnHandle) {
  const HINSTANCE program = win::ModuleInstanceOf(&g_dataOfThisProgram);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(win::ModuleInstanceOf(reinterpret_cast<const void*>(&CodeOfThisProgram)), program);
  const HINSTANCE library = win::ModuleInstanceOf(reinterpret_cast<const void*>(&win::ModuleInstanceOf));
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library, program) << "the platform library is loaded apart from the test program";
  const auto onTheHeap = std::make_unique<int>(0);
  EXPECT_EQ(win::ModuleInstanceOf(onTheHeap.get()), nullptr);
}

}  // namespace
