// The claim on a pipe name: one holder at a time, and no lock file left once it is given up.
#include "platform/local_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include "builtins/scratch_dir.h"

namespace korvel {
namespace {

using testing::ScratchDir;

TEST(PipeNameClaim, OneHolderAtATimeAndGivingUpRemovesTheLockFile) {
  ScratchDir dir;
  const std::string path = dir / "korvel-pipe-demo.lock";
  PipeNameClaim first, second;
  ASSERT_EQ(first.claim(path), 0);
  EXPECT_TRUE(dir.exists("korvel-pipe-demo.lock"));
  EXPECT_EQ(second.claim(path), EADDRINUSE);
  EXPECT_FALSE(second.held());
  EXPECT_TRUE(dir.exists("korvel-pipe-demo.lock")) << "a refused claim leaves the holder's file";
  first.release();
  EXPECT_FALSE(first.held());
  EXPECT_FALSE(dir.exists("korvel-pipe-demo.lock"));
  ASSERT_EQ(second.claim(path), 0);
  {
    PipeNameClaim moved = std::move(second);
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(second.held());
  }
  EXPECT_FALSE(dir.exists("korvel-pipe-demo.lock")) << "the claim's last owner removes the file";
}

TEST(PipeNameClaim, AFileLeftByAnOpenerThatDiedIsTakenAndRemoved) {
  ScratchDir dir;
  dir.write("korvel-pipe-old.lock", "");
  PipeNameClaim claim;
  ASSERT_EQ(claim.claim(dir / "korvel-pipe-old.lock"), 0);
  claim.release();
  EXPECT_FALSE(dir.exists("korvel-pipe-old.lock"));
}

// Openers that claim while others give up: an opener that locks a file just removed must not
// count as a holder beside the one that made the next file, so at most one holds at any time.
TEST(PipeNameClaim, ClaimsRacingWithReleasesNeverOverlap) {
  ScratchDir dir;
  const std::string path = dir / "korvel-pipe-race.lock";
  std::atomic<int> holders{0}, claims{0};
  std::atomic<bool> failed{false}, overlapped{false};
  std::vector<std::thread> openers;
  for (int t = 0; t < 4; ++t) {
    openers.emplace_back([&] {
      for (int i = 0; i < 3000; ++i) {
        PipeNameClaim claim;
        int error = claim.claim(path);
        if (error == EADDRINUSE) continue;
        if (error != 0) {
          failed = true;
          return;
        }
        if (++holders > 1) overlapped = true;
        ++claims;
        // Held for a moment, so that an opener that wrongly took a removed file meets the next.
        std::this_thread::yield();
        if (holders.load() > 1) overlapped = true;
        --holders;
      }
    });
  }
  for (std::thread& t : openers) t.join();
  EXPECT_FALSE(failed);
  EXPECT_GT(claims.load(), 0);
  EXPECT_FALSE(overlapped) << "two openers held the name at once";
  EXPECT_FALSE(dir.exists("korvel-pipe-race.lock"));
}

}  // namespace
}  // namespace korvel
