// What Linux has in place of drives and network shares: the mounted volumes and the desktop's
// network mounts (GIO keeps each under a folder of its own).
#pragma once

#include <string>
#include <vector>

// The mount points of removable and other mounted volumes in a mount table (the text of
// /proc/self/mounts, "\040"-style escapes undone): those below /media, /mnt and /run/media,
// sorted, each once.
std::vector<std::string> mounted_volumes(const std::string& mounts);
// The volumes mounted now (/proc/self/mounts).
std::vector<std::string> mounted_volumes_now();
// The desktop's network mounts: the folders in `gvfsFolder`, sorted.
std::vector<std::string> network_mounts(const std::string& gvfsFolder);
// GIO's folder of the desktop's network mounts, $XDG_RUNTIME_DIR/gvfs ("" without the variable).
std::string network_mounts_folder();
