#pragma once

// Build metadata captured when the binaries were built, for the version
// banners each deliverable logs at start-up. Values read "unknown" when the
// sources were not built from a git checkout.
namespace buildinfo {
const char* commitId();
const char* branch();
const char* commitDate();
const char* buildDate();
}  // namespace buildinfo
