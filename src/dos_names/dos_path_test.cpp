#include "dos_names/dos_path.h"

#include <gtest/gtest.h>

namespace rlx::dos_names {
namespace {

TEST(DosPathTest, NamesAreCutAsDosStoresThem) {
  const struct {
    const char* name;
    const char* stored;
  } kCases[] = {
      {"REPORT.MTX", "REPORT.MTX"},     {"TINY.MTX    ", "TINY.MTX"},   {"NOEXT       ", "NOEXT"},
      {"lower.mtx", "lower.mtx"},       {"LONGERNAME.TEXT", "LONGERNA.TEX"}, {"A.", "A"},
      {"A   .B  ", "A.B"},              {"ALONGN~1.MTX", "ALONGN~1.MTX"}, {"   ", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(ShortenName(c.name), c.stored) << c.name;
}

TEST(DosPathTest, PrinterNamesAndDirectoryParts) {
  for (const char* name : {"LPT1", "lpt1:", "PRN", "prn:", "LPT1:   ", "Lpt1"}) {
    EXPECT_TRUE(IsPrinterName(name)) << name;
  }
  for (const char* name : {"LPT2", "LPT1.TXT", "PRINTER", "LPT", "LPT1::", ""}) {
    EXPECT_FALSE(IsPrinterName(name)) << name;
  }
  for (const char* name : {"C:X.TXT", "\\X.TXT", "SUB/X.TXT", "A:"}) EXPECT_TRUE(HasDirectoryPart(name)) << name;
  for (const char* name : {"X.TXT", "*.mtx", "..X"}) EXPECT_FALSE(HasDirectoryPart(name)) << name;
}

}  // namespace
}  // namespace rlx::dos_names
