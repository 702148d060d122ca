// Whether this build runs under AddressSanitizer. A sanitized program needs
// spare handles and a vast address space of its own, so tests that take
// every handle or set a memory limit run in the plain build only.
#pragma once

namespace zelvane::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// Whether this build counts coverage (make coverage). Such a program writes
// its counts into files when it ends, which a file-size limit forbids: it
// then says so on standard error.
#if defined(ZELVANE_COVERAGE_BUILD)
inline constexpr bool kCoverageBuild = true;
#else
inline constexpr bool kCoverageBuild = false;
#endif

}  // namespace zelvane::testing
