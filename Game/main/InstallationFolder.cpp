// The program names its data files (the rules files among them) relative to
// the current folder. Started from a folder that lies on none of the
// installation's drives, that folder would be the root of drive C, where none
// of them is: the program starts in its installation's folder instead. This
// runs right after the installation settings are read and before the static
// objects that read those files (the game variables).
#include "Game/base/GInstData.h"
#include "platform/core/dospath.h"

namespace {

struct StartInInstallationFolder {
  StartInInstallationFolder() {
    const char* installation = g_instData.GetInstallPath();
    if (*installation != '\0' && !plat::WorkingDirectoryOnMappedDrive()) plat::SetCurrentDosDirectory(installation);
  }
};

__attribute__((init_priority(201))) StartInInstallationFolder startInInstallationFolder;

}  // namespace
