// Files of the tests and benchmarks on disk: the programs the build lays
// beside the running test (a path that means the same inside Wine as
// outside), and whole files written and read back.
#pragma once

#include <filesystem>
#include <string>

namespace testfiles {

namespace fs = std::filesystem;

// The folder of the running test or benchmark.
fs::path SelfDirectory();
// A program of the build beside it, by its name without the platform's
// executable suffix ("scripted_transcoder").
fs::path ProgramBesideSelf(const std::string& name);

void WriteFile(const fs::path& path, const std::string& bytes);
// The whole file, or empty when it cannot be read.
std::string ReadFile(const fs::path& path);

}  // namespace testfiles
