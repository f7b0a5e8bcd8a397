// The arena's size under an address-space limit, and the setting that asks for a smaller one.
#include "values/arena.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvel {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kUnlimited = UINT64_MAX;

struct SizeCase {
  uint32_t wanted;
  uint64_t spaceLeft;
  std::optional<uint32_t> first;
};

class ArenaSizeToTry : public testing::TestWithParam<SizeCase> {};

TEST_P(ArenaSizeToTry, HalvesUntilItFitsBesideTheRestOfTheProcess) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(arenaSizeToTry(c.wanted, c.spaceLeft), c.first)
      << c.wanted / kMiB << " MiB wanted, " << c.spaceLeft / kMiB << " MiB left";
}

constexpr uint32_t kGiB = kArenaLargestSize;
constexpr uint64_t kRoom = kRoomBesideArena;

INSTANTIATE_TEST_SUITE_P(
    Limits, ArenaSizeToTry,
    testing::Values(
        // No limit, or one that leaves room for all of it: 1 GiB.
        SizeCase{kGiB, kUnlimited, kGiB}, SizeCase{kGiB, kGiB + kRoom, kGiB},
        // One byte short halves it; ulimit -v 300M with about 80 MiB mapped leaves 220 MiB.
        SizeCase{kGiB, kGiB + kRoom - 1, kGiB / 2}, SizeCase{kGiB, 220 * kMiB, 64 * kMiB},
        // Down to the floor, and no further: below it nothing is tried.
        SizeCase{kGiB, kArenaSmallestSize + kRoom, kArenaSmallestSize},
        SizeCase{kGiB, kArenaSmallestSize + kRoom - 1, std::nullopt}, SizeCase{kGiB, 0, std::nullopt},
        // A size the setting asks for is the first tried; halved as any other, its floor is itself
        // when it is below the run-time's.
        SizeCase{100 * kMiB, kUnlimited, 100 * kMiB}, SizeCase{100 * kMiB, 60 * kMiB + kRoom, 50 * kMiB},
        SizeCase{100 * kMiB, 24 * kMiB + kRoom, std::nullopt}, SizeCase{1 * kMiB, kUnlimited, 1 * kMiB},
        SizeCase{1 * kMiB, kMiB + kRoom - 1, std::nullopt}),
    [](const testing::TestParamInfo<SizeCase>& info) {
      const SizeCase& c = info.param;
      const std::string left = c.spaceLeft == kUnlimited ? "Unlimited" : std::to_string(c.spaceLeft) + "Bytes";
      return "Wanted" + std::to_string(c.wanted / kMiB) + "MiB" + left + "Left";
    });

struct SettingCase {
  const char* setting;
  uint32_t wanted;
  bool refused;
};

class WantedArenaSize : public testing::TestWithParam<SettingCase> {};

TEST_P(WantedArenaSize, IsANumberOfMiBUpToOneGiB) {
  const SettingCase& c = GetParam();
  std::string refusal = "left from before";
  EXPECT_EQ(wantedArenaSize(c.setting, refusal), c.wanted) << (c.setting ? c.setting : "(unset)");
  if (c.refused) {
    EXPECT_EQ(refusal,
              std::string("KORVEL_VM_MEMORY=") + c.setting +
                  ": no number of MiB from 1 to 1024; the program's memory is as large as the process may have");
  } else {
    EXPECT_EQ(refusal, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, WantedArenaSize,
                         testing::Values(SettingCase{nullptr, kGiB, false}, SettingCase{"", kGiB, false},
                                         SettingCase{"1", 1u << 20, false}, SettingCase{"64", 64u << 20, false},
                                         SettingCase{"1024", kGiB, false}, SettingCase{"0", kGiB, true},
                                         SettingCase{"1025", kGiB, true}, SettingCase{"-4", kGiB, true},
                                         SettingCase{"16M", kGiB, true}, SettingCase{" 16", kGiB, true},
                                         SettingCase{"99999999999", kGiB, true}),
                         [](const testing::TestParamInfo<SettingCase>& info) {
                           std::string name = info.param.setting ? "Set" + std::to_string(info.index) : "Unset";
                           return name + (info.param.refused ? "Refused" : "Taken");
                         });

// What the reservation got is what every range check uses.
TEST(Arena, ChecksRangesAgainstTheSizeReserved) {
  arenaInit();
  const uint32_t size = arenaSize();
  ASSERT_GE(size, kArenaSmallestSize);
  EXPECT_TRUE(arenaContains(kArenaStart, size));
  EXPECT_FALSE(arenaContains(kArenaStart, uint64_t{size} + 1));
  EXPECT_TRUE(arenaContains(kArenaStart + size - 8, 8));
  EXPECT_FALSE(arenaContains(kArenaStart + size - 7, 8));
  EXPECT_FALSE(arenaContains(kArenaStart - 1, 1));
  EXPECT_FALSE(arenaContains(0, 8));
  EXPECT_FALSE(arenaContains(kArenaStart, uint64_t{1} << 40)) << "a length beyond 32 bits";
  EXPECT_FALSE(arenaContains(0xFFFFFFF8, 8)) << "an address that wraps";
}

}  // namespace
}  // namespace korvel
