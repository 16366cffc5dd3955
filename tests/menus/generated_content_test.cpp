// The menus' content files are what their generator writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(GeneratedContent, TheStartSceneRootCatalogueAndDecorationsMatchTheirGenerator) {
  const std::string cmd = "python3 " + std::string(SD_SOURCE_DIR) + "/tools/menugen/menugen.py --check";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "run tools/menugen/menugen.py and commit what it writes";
}
