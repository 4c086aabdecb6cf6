/*
 * Checks how the program's own path is found from argv[0] and a search path, with the running
 * image as the last resort, and how file name, folder, extension and title are taken from such a
 * path.
 */
#include "platform/program_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(ProgramPath, Argv0WithASlashIsMadeAbsoluteWithoutResolvingLinks) {
  fs::path dir = fs::path(::testing::TempDir()) / ("program_path_" + std::to_string(::getpid()));
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "langs");
  std::ofstream(dir / "bin" / "Parlivo") << "#!/bin/sh\n";
  fs::permissions(dir / "bin" / "Parlivo", fs::perms::owner_all);
  fs::create_symlink(dir / "bin" / "Parlivo", dir / "langs" / "Parlivo");

  std::string link = (dir / "langs" / "Parlivo").string();
  // The link's own path is returned, not the file in bin that it points to.
  EXPECT_EQ(ProgramPathFrom(link.c_str(), nullptr), link);
  std::string dotted = (dir / "langs" / "." / "Parlivo").string();
  // The "." is folded away, again without following the link.
  EXPECT_EQ(ProgramPathFrom(dotted.c_str(), nullptr), link);

  // A bare name is looked up folder by folder, and a folder that does not exist is passed over.
  std::string search = "/nonexistent:" + (dir / "langs").string();
  EXPECT_EQ(ProgramPathFrom("Parlivo", search.c_str()), link);
  fs::remove_all(dir);
}

TEST(ProgramPath, FallsBackToTheRunningImage) {
  std::string self = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(ProgramPathFrom("", nullptr), self);
  EXPECT_EQ(ProgramPathFrom("no-such-program-anywhere", "/nonexistent"), self);
}

TEST(ProgramPath, PartsAndExtensions) {
  EXPECT_EQ(FileNameOf("/opt/p/Parlivo"), "Parlivo");
  EXPECT_EQ(FolderOf("/opt/p/Parlivo"), "/opt/p/");
  EXPECT_EQ(WithExtension("/opt/p/Parlivo", ".XML"), "/opt/p/Parlivo.XML");
  EXPECT_EQ(WithExtension("/opt/p/Parlivo.bin", ".INI"), "/opt/p/Parlivo.INI");
  // The dot in p.d belongs to the folder, so the extension is appended.
  EXPECT_EQ(WithExtension("/opt/p.d/Parlivo", ".INI"), "/opt/p.d/Parlivo.INI");
  EXPECT_EQ(ApplicationTitle("Parlivo"), "Parlivo");
  // Everything from the first dot is dropped and the capitals are evened out.
  EXPECT_EQ(ApplicationTitle("PARLIVO.bin.x"), "Parlivo");
}

}  // namespace
}  // namespace platform
