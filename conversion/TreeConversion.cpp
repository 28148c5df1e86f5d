// TreeConversion: a depth-first walk that holds one listing per open folder,
// renames a folder's files, then its subfolders' contents, then their names.
#include "TreeConversion.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace conversion {

void TreeCounts::CountLeft(RenameFailure why) {
  switch (why) {
    case RenameFailure::kNone:
      assert(false && "a rename that did not fail left nothing");
      break;
    case RenameFailure::kTargetTaken:
      ++taken;
      break;
    case RenameFailure::kNameTooLong:
      ++too_long;
      break;
    case RenameFailure::kInvalidName:
      ++invalid_name;
      break;
    case RenameFailure::kNoPermission:
      ++no_permission;
      break;
    case RenameFailure::kGone:
      ++gone;
      break;
    case RenameFailure::kRefused:
      ++refused;
      break;
    case RenameFailure::kUnderSeveralNames:
      ++several_names;
      break;
    case RenameFailure::kMissing:
      ++missing;
      stopped = true;  // what else the file system loses is not to be found out
      break;
  }
}

TreeConversion::TreeConversion(FileSystem& file_system, FolderTree& tree, const NameRule& name_rule,
                               TreeListener& listener, TreeOptions options)
    : file_system_(file_system),
      tree_(tree),
      name_rule_(name_rule),
      listener_(listener),
      options_(options) {}

void TreeConversion::ConvertFolder(const std::string& folder_text) {
  if (counts_.stopped) return;
  Listing listing;
  if (Read(folder_text, true, listing) != Outcome::kEntered) return;
  ConvertListed(folder_text, listing);
  Relink(folder_text);
  Leave(folder_text);
}

void TreeConversion::ConvertEntry(const std::string& folder_text, std::string_view name) {
  if (counts_.stopped || !Step()) return;
  const NameChoice choice = name_rule_.Choose(name);
  evidence_.Count(choice);
  Rename(folder_text, name, choice);
}

TreeConversion::Outcome TreeConversion::Read(const std::string& folder_text, bool named,
                                             Listing& listing) {
  bool entered = false;
  const auto enter = [&](const EntryIdentity& identity) {
    if (!open_folders_.empty()) {
      if (std::find(open_folders_.begin(), open_folders_.end(), identity) != open_folders_.end()) {
        listener_.Noted(folder_text, TreeNote::kFolderLoop, {});
        return false;
      }
      if (open_folders_.front().OtherMount(identity) && !options_.cross_mounts) {
        listener_.Noted(folder_text, TreeNote::kOtherFileSystem, {});
        return false;
      }
    }
    open_folders_.push_back(identity);
    entered = true;
    return true;
  };
  const auto visit = [&](std::string_view name, EntryKind kind, bool hidden) {
    if (hidden || kind == EntryKind::kOther) return;
    if (kind == EntryKind::kFolder && !options_.recursive) {
      ++counts_.folders_not_entered;
      return;
    }
    if (listing.names.size() + name.size() > std::numeric_limits<std::uint32_t>::max()) return;
    listing.items.push_back({static_cast<std::uint32_t>(listing.names.size()),
                             static_cast<std::uint32_t>(name.size()), kind});
    listing.names.append(name);
  };
  const ReadResult read = tree_.ReadFolder(folder_text, named, enter, visit);
  if (!read) {
    if (entered) open_folders_.pop_back();
    ++counts_.unread_folders;
    listener_.Noted(folder_text, TreeNote::kUnreadable, read);
    return Outcome::kUnreadable;
  }
  if (!entered) return Outcome::kNotEntered;
  // A run stopped halfway through a rename may have left a file under a
  // private name too: such names go, and files under one alone are told of.
  for (const std::string& name : tree_.SettleLeftovers(folder_text, options_.apply)) {
    ++counts_.stranded;
    listener_.Noted(folder_text + name, TreeNote::kStranded, {});
  }
  // Files first, then folders, each in byte order: the same tree is always
  // walked in the same order.
  std::sort(listing.items.begin(), listing.items.end(),
            [&](const Listing::Item& a, const Listing::Item& b) {
              const bool a_folder = a.kind == EntryKind::kFolder;
              const bool b_folder = b.kind == EntryKind::kFolder;
              if (a_folder != b_folder) return b_folder;
              return listing.Name(a) < listing.Name(b);
            });
  const auto folders = static_cast<std::size_t>(
      std::count_if(listing.items.begin(), listing.items.end(),
                    [](const Listing::Item& item) { return item.kind == EntryKind::kFolder; }));
  progress_.emplace_back(0, folders + 1);
  return Outcome::kEntered;
}

void TreeConversion::ConvertListed(const std::string& folder_text, const Listing& listing) {
  // Names the rule finds only likely wait for the rest of their folder.
  std::vector<std::pair<std::string_view, NameChoice>> likely;
  for (const Listing::Item& item : listing.items) {
    if (item.kind == EntryKind::kFolder) continue;
    if (!Step()) return;
    const std::string_view name = listing.Name(item);
    if (item.kind == EntryKind::kLink) {
      links_.push_back(folder_text + std::string(name));
      if (options_.recursive) NoteLinkLoop(links_.back());
    }
    NameChoice choice = name_rule_.Choose(name);
    evidence_.Count(choice);
    if (choice.evidence == Evidence::kLikely) {
      likely.emplace_back(name, std::move(choice));
    } else {
      Rename(folder_text, name, choice);
    }
  }
  for (auto& [name, choice] : likely) {
    if (counts_.stopped) return;
    Rename(folder_text, name, choice);
  }
  ++progress_.back().first;

  for (const Listing::Item& item : listing.items) {
    if (item.kind != EntryKind::kFolder) continue;
    const std::string_view name = listing.Name(item);
    const std::string subfolder_text = folder_text + std::string(name) + tree_.Separator();
    Listing below;
    const Outcome outcome = Read(subfolder_text, false, below);
    if (outcome == Outcome::kEntered) {
      ConvertListed(subfolder_text, below);
      Leave(subfolder_text);
    }
    // Its name last, after everything below it, which is reached through it;
    // also where it was not entered or read, as its name is still in this
    // folder (a mount point's rename is refused, and reported, as busy).
    if (counts_.stopped || !Step()) return;
    NameChoice choice = name_rule_.Choose(name);
    evidence_.Count(choice);
    Rename(folder_text, name, choice);
    ++progress_.back().first;
  }
}

void TreeConversion::Relink(const std::string& top_text) {
  const std::vector<std::string> links = std::move(links_);
  links_.clear();
  for (const std::string& listed : links) {
    if (counts_.stopped) return;
    const std::optional<std::string> path = PathNow(top_text, listed);
    if (!path) continue;
    const std::optional<std::string> text = tree_.LinkText(*path);
    if (!text) continue;
    const std::string relinked =
        RelinkedText(top_text, path->substr(0, tree_.NameStart(*path)), *text);
    if (relinked == *text) continue;
    if (options_.apply && !listener_.Relinking(*path, *text, relinked)) {
      counts_.stopped = true;
      return;
    }
    const RenameResult result = options_.apply ? tree_.Relink(*path, *text, relinked)
                                               : RenameResult{};
    if (result) {
      ++counts_.relinked;
      listener_.Relinked(*path, *text, relinked);
    } else {
      counts_.CountLeft(result.failure);
      listener_.RelinkLeft(*path, *text, relinked, result);
    }
  }
}

std::optional<std::string> TreeConversion::PathNow(const std::string& top_text,
                                                   const std::string& listed_path) {
  if (!options_.apply) return listed_path;
  // The path below top_text read as a link's text would be, names renamed.
  const std::string now =
      top_text + RelinkedText(top_text, top_text, listed_path.substr(top_text.size()));
  ReadResult why;
  if (!tree_.KindOf(now, why)) return std::nullopt;
  return now;
}

std::string TreeConversion::RelinkedText(const std::string& top_text,
                                         const std::string& folder_text, const std::string& text) {
  const char separator = tree_.Separator();
  // Where the walk through text has got to, as a folder text on disk: it
  // follows text only while inside top_text.
  std::string position = folder_text;
  std::string relinked;
  std::size_t start = 0;
  if (text.starts_with(separator)) {
    // A full path is followed where it names the tree as the user did.
    if (!top_text.starts_with(separator) || !text.starts_with(top_text)) return text;
    position = relinked = top_text;
    start = top_text.size();
  }
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(start, end - start);
    if (name == "..") {
      if (position.size() <= top_text.size()) return relinked + text.substr(start);
      position.pop_back();
      position.resize(tree_.NameStart(position));
    } else if (!name.empty() && name != ".") {
      const std::optional<std::string> renamed = RenamedTo(position, name);
      // The dry run renamed nothing: the name on disk is still the old one.
      position += (renamed && options_.apply ? *renamed : name) + separator;
      if (renamed) name = *renamed;
    }
    relinked += name;
    if (end == text.size()) break;
    relinked += separator;
    start = end + 1;
  }
  return relinked;
}

std::optional<std::string> TreeConversion::RenamedTo(const std::string& folder_text,
                                                     const std::string& name) {
  if (name.empty() || name == "." || name == ".." || !file_system_.IsBareName(name)) {
    return std::nullopt;
  }
  const NameChoice choice = name_rule_.Choose(name);
  const std::optional<std::string> new_name = evidence_.Settle(choice);
  if (!new_name || *new_name == name) return std::nullopt;
  // Renamed: gone from its old name, and there under its new one. Would be
  // renamed: there, and the new name free.
  ReadResult why;
  const bool old_there = tree_.KindOf(folder_text + name, why).has_value();
  const bool new_there = tree_.KindOf(folder_text + *new_name, why).has_value();
  if (old_there == options_.apply || new_there != options_.apply) return std::nullopt;
  return new_name;
}

void TreeConversion::Leave(const std::string& folder_text) {
  tree_.Leave(folder_text);
  previewed_.erase(folder_text);
  open_folders_.pop_back();
  progress_.pop_back();
}

void TreeConversion::NoteLinkLoop(const std::string& path) {
  const LinkTarget target = tree_.FollowLink(path);
  if (target.loops) {
    listener_.Noted(path, TreeNote::kLinkLoop, {});
  } else if (target.folder && std::find(open_folders_.begin(), open_folders_.end(),
                                        *target.folder) != open_folders_.end()) {
    listener_.Noted(path, TreeNote::kLinkAbove, {});
  }
}

void TreeConversion::Rename(const std::string& folder_text, std::string_view name,
                            const NameChoice& choice) {
  // Only the entry is renamed, and both it and its new name must be bare
  // names, so that nothing ever leaves its folder.
  const std::optional<std::string>& new_name = evidence_.Settle(choice);
  if (!new_name || !file_system_.IsBareName(name) || !file_system_.IsBareName(*new_name)) {
    ++counts_.stayed;
    if (choice.unreadable || (choice.evidence == Evidence::kLikely && !new_name)) {
      ++counts_.legacy;
      listener_.LeftLegacy(folder_text + std::string(name),
                           choice.new_name ? folder_text + *choice.new_name : std::string());
    }
    return;
  }
  const std::string from = folder_text + std::string(name);
  const std::string to = folder_text + *new_name;
  if (options_.apply && !listener_.Renaming(from, to)) {
    counts_.stopped = true;
    return;
  }
  const RenameResult result =
      options_.apply ? tree_.Rename(from, to) : Preview(from, to, *new_name);
  if (result) {
    ++counts_.changed;
    listener_.Changed(from, to);
    if (!options_.apply) {
      Previewed& previewed = previewed_[folder_text];
      previewed.taken.insert(*new_name);
      previewed.freed.emplace(name);
    }
  } else {
    counts_.CountLeft(result.failure);
    listener_.Left(from, to, result);
  }
}

RenameResult TreeConversion::Preview(const std::string& from, const std::string& to,
                                     std::string_view new_name) {
  const std::string name(new_name);
  const Previewed& before = previewed_[to.substr(0, to.size() - new_name.size())];
  if (before.taken.contains(name)) return {RenameFailure::kTargetTaken, {}};
  RenameResult result = tree_.PreviewRename(from, to);
  if (result.failure == RenameFailure::kTargetTaken && before.freed.contains(name)) return {};
  return result;
}

bool TreeConversion::Step() {
  ++entries_done_;
  if (!listener_.Step(entries_done_, FractionDone())) counts_.stopped = true;
  return !counts_.stopped;
}

double TreeConversion::FractionDone() const {
  double done = 0;
  double share = 1;
  for (const auto& [parts_done, parts] : progress_) {
    share /= static_cast<double>(parts);
    done += share * static_cast<double>(parts_done);
  }
  return done;
}

}  // namespace conversion
