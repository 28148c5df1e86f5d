// A real file system of a chosen kind, mounted through FUSE on a temporary
// folder for one test: bindfs over a folder, or a fresh ext4, NTFS or exFAT
// image. Its destructor always unmounts it and detaches its loop device.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"

namespace testing_support {

class MountedFolder {
 public:
  enum class Kind { kBindfs, kFuse2fs, kNtfs3g, kExfat };

  static const char* NameOf(Kind kind) {
    switch (kind) {
      case Kind::kBindfs:
        return "bindfs";
      case Kind::kFuse2fs:
        return "fuse2fs";
      case Kind::kNtfs3g:
        return "ntfs3g";
      case Kind::kExfat:
        return "exfat";
    }
    return "?";
  }

  // Mounts; Unavailable() says why when it could not.
  explicit MountedFolder(Kind kind) : kind_(kind) {
    mkdir(work_.Path("mount").c_str(), 0755);
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
      unavailable_ = "/dev/fuse cannot be opened here";
      return;
    }
    if (!MakeFileSystem()) {
      if (unavailable_.empty()) unavailable_ = "no room for its image or folder";
      return;
    }
    Mount();
  }

  ~MountedFolder() {
    Unmount();
    if (!loop_device_.empty()) Run({"losetup", "-d", loop_device_});
  }

  MountedFolder(const MountedFolder&) = delete;
  MountedFolder& operator=(const MountedFolder&) = delete;

  // Empty once mounted; else the reason, for GTEST_SKIP.
  const std::string& Unavailable() const { return unavailable_; }

  Kind kind() const { return kind_; }
  // The mount as a folder text, with its trailing separator.
  std::string Text() const { return work_.Path("mount") + "/"; }
  std::string Path(const std::string& name) const { return work_.Path("mount/" + name); }

  // The folder as the file system holds it, past the mount's caches (which
  // may show a link count a second old): bindfs's own folder, or the image
  // mounted afresh. Empty when it cannot be remounted.
  std::string FreshView() {
    if (kind_ == Kind::kBindfs) return work_.Path("backing");
    Unmount();
    return Mount() ? work_.Path("mount") : std::string();
  }

  // What fuse2fs's image says of itself once unmounted and written out
  // (dumpe2fs's "Filesystem state", "clean" when whole); empty for other kinds.
  std::string Ext4State() {
    if (kind_ != Kind::kFuse2fs) return "";
    Unmount();
    std::string header;
    if (!Run({"dumpe2fs", "-h", work_.Path("image")}, &header)) return "dumpe2fs failed";
    const std::string key = "Filesystem state:";
    const std::size_t at = header.find(key);
    if (at == std::string::npos) return "no state in: " + header;
    const std::size_t start = header.find_first_not_of(' ', at + key.size());
    return header.substr(start, header.find('\n', start) - start);
  }

 private:
  // Starts a program with its output in log.
  static pid_t Start(const std::vector<std::string>& command, const std::string& log) {
    const pid_t child = fork();
    if (child == 0) {
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      std::vector<char*> arguments;
      for (const std::string& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
      }
      arguments.push_back(nullptr);
      execvp(arguments[0], arguments.data());
      _exit(127);
    }
    return child;
  }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs a program to its end; true when it succeeds. Its output goes to
  // output, and into the reason to skip when it fails.
  bool Run(const std::vector<std::string>& command, std::string* output = nullptr) {
    const std::string log = work_.Path("command.log");
    const pid_t child = Start(command, log);
    int status = -1;
    if (child > 0) waitpid(child, &status, 0);
    const std::string text = Contents(log);
    if (output != nullptr) *output = text;
    const bool ok = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok && unavailable_.empty()) unavailable_ = command[0] + " failed: " + text;
    return ok;
  }

  bool MakeFileSystem() {
    const std::string image = work_.Path("image");
    if (kind_ == Kind::kBindfs) return mkdir(work_.Path("backing").c_str(), 0755) == 0;
    if (truncate(image.c_str(), 0) != 0) close(open(image.c_str(), O_CREAT | O_WRONLY, 0644));
    if (truncate(image.c_str(), 32 << 20) != 0) return false;
    switch (kind_) {
      case Kind::kFuse2fs:  // fuse2fs writes no journal
        return Run({"mkfs.ext4", "-q", "-F", "-O", "^has_journal", image});
      case Kind::kNtfs3g:
        return Run({"mkntfs", "-q", "-F", "-f", image});
      case Kind::kExfat: {
        if (!Run({"mkfs.exfat", image})) return false;
        std::string device;
        if (!Run({"losetup", "-f", "--show", image}, &device)) return false;
        loop_device_ = device.substr(0, device.find('\n'));
        return true;
      }
      case Kind::kBindfs:
        break;
    }
    return false;
  }

  // The file system's program, kept in the foreground as a child so that an
  // unmount can wait until it has let go of the image.
  std::vector<std::string> MountCommand() const {
    const std::string mount = work_.Path("mount");
    switch (kind_) {
      case Kind::kBindfs:
        return {"bindfs", "-f", work_.Path("backing"), mount};
      case Kind::kFuse2fs:
        return {"fuse2fs", "-f", "-o", "fakeroot", work_.Path("image"), mount};
      case Kind::kNtfs3g:
        return {"ntfs-3g", "-o", "no_detach", work_.Path("image"), mount};
      case Kind::kExfat:  // -d: in the foreground, telling every call, which goes to the log
        return {"mount.exfat-fuse", "-d", loop_device_, mount};
    }
    return {};
  }

  bool Mount() {
    const std::vector<std::string> command = MountCommand();
    const std::string log = work_.Path("mount.log");
    daemon_ = Start(command, log);
    // Mounted once the folder is on a device of its own.
    struct stat parent, mount;
    stat(work_.Text().c_str(), &parent);
    for (int tries = 0; daemon_ > 0 && tries < 500; ++tries) {
      if (waitpid(daemon_, nullptr, WNOHANG) == daemon_) {
        daemon_ = -1;
        break;
      }
      if (stat(work_.Path("mount").c_str(), &mount) == 0 && mount.st_dev != parent.st_dev) {
        mounted_ = true;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    unavailable_ = command[0] + " did not mount: " + Contents(log);
    Unmount();
    return false;
  }

  // The program writes the image out as it ends: waiting for it leaves the
  // image whole and the loop device free.
  void Unmount() {
    if (mounted_ && !Run({"fusermount", "-u", work_.Path("mount")})) {
      Run({"fusermount", "-u", "-z", work_.Path("mount")});
    }
    mounted_ = false;
    if (daemon_ <= 0) return;
    pid_t ended = 0;
    for (int tries = 0; tries < 500 && (ended = waitpid(daemon_, nullptr, WNOHANG)) == 0; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended == 0) {
      kill(daemon_, SIGTERM);
      waitpid(daemon_, nullptr, 0);
    }
    daemon_ = -1;
  }

  Kind kind_;
  TempFolder work_;          // the image or bindfs's folder, the mount point, the logs
  std::string unavailable_;  // why it is not mounted
  std::string loop_device_;  // exFAT's, detached at the end
  pid_t daemon_ = -1;        // the file system's program
  bool mounted_ = false;
};

}  // namespace testing_support
