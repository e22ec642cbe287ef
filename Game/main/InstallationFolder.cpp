// The program names its data files (the rules files among them) relative to
// the current folder, as it did when its shortcut started it in its
// installation's folder. Wherever it is started from, on one of the
// installation's drives or on none, it starts in its installation's folder.
// This runs right after the installation settings are read and before the
// static objects that read those files (the game variables).
#include "Game/base/GInstData.h"
#include "platform/core/dospath.h"

namespace {

struct StartInInstallationFolder {
  StartInInstallationFolder() {
    const char* installation = g_instData.GetInstallPath();
    if (*installation != '\0') plat::SetCurrentDosDirectory(installation);
  }
};

__attribute__((init_priority(201))) StartInInstallationFolder startInInstallationFolder;

}  // namespace
