#pragma once
// Soak tests (label `soak`): long runs of repeated or random work. The plain build runs them at
// full size; the sanitizer builds, many times slower, run the same code paths at a small size.
// A random schedule takes its seed from TestSeed(), which prints it: CHEYU_TEST_SEED=<n>
// replays a failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

namespace cheyu::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// `full` in the plain build, `small` under a sanitizer.
template <class T>
constexpr T SoakSize(T full, T small) {
  return kSanitizedBuild ? small : full;
}

// CHEYU_TEST_SEED when it is set, else a fresh seed; printed and kept in the test's XML report.
inline std::uint32_t TestSeed() {
  const char* given = std::getenv("CHEYU_TEST_SEED");
  const std::uint32_t seed = given && *given
                                 ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10))
                                 : std::random_device{}();
  std::cout << "seed " << seed << " (CHEYU_TEST_SEED=" << seed << " replays this run)" << std::endl;
  ::testing::Test::RecordProperty("seed", std::to_string(seed));
  return seed;
}

}  // namespace cheyu::test
