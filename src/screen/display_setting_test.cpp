#include <gtest/gtest.h>

#include "pc/adapter.h"
#include "screen/toolkit.h"
#include "pc_test_support/test_machine.h"

namespace rlx::screen {
namespace {

// Each RLX_DISPLAY name gives a machine on which the program's own detection finds that model.
TEST(DisplaySetting, EachNameIsDetectedAsItsModel) {
  for (int code = 1; code <= pc::kAdapterKindCount; ++code) {
    const std::string_view name = pc::AdapterSettingName(static_cast<pc::AdapterKind>(code));
    const auto kind = pc::AdapterKindNamed(name);
    ASSERT_TRUE(kind) << name;
    fakes::TestMachine t(*kind);
    Screen screen{t.machine, {}};
    EXPECT_EQ(DetectMonitor(screen), code) << name;
    EXPECT_NE(pc::AdapterSettingNames().find(name), std::string::npos);
  }
  EXPECT_FALSE(pc::AdapterKindNamed("VGA"));
  EXPECT_FALSE(pc::AdapterKindNamed(""));
}

}  // namespace
}  // namespace rlx::screen
