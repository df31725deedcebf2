#pragma once

#include <string>

// Where this user's channel objects live, so that no other local user can open, replace or
// block them. Shared-memory objects carry the effective user id and the identity of the lock
// folder in their name, so that two processes share a block exactly when they share its locks,
// and are used only when they belong to this user and grant nothing to group or others. Lock files live in a
// private folder: $XDG_RUNTIME_DIR when set, else "zarim-<uid>" in this user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache), created 0700; either folder must be a real directory of
// this user without group or other access. Both ends of a link use these rules.
class CZarimUserIpc
{
public:
    // True for "/" followed by 1 to 200 characters without "/" (and not "." or "..").
    static bool IsValidName(const std::string& name);

    // "/ZARIMSharedMemory1" -> "/ZARIMSharedMemory1.<uid>.<device>-<inode>.<key>": the lock
    // folder's device and inode in hexadecimal and the random key kept in that folder (made
    // by the first end that asks); empty when there is no usable lock folder or key.
    static std::string SharedMemoryObjectName(const std::string& name);

    // Replaces the key with a new random one, so that every object name changes: the way out
    // when another user holds a name. False when no new key could be stored.
    static bool RenewChannelKey();

    // The private lock folder without a trailing "/"; created when it is the one in the cache
    // folder.
    static bool GetLockFolder(std::string& folder, std::string& error);

    // Opens or creates folder + name read-write with mode 0600, never through a symbolic link,
    // close-on-exec. Returns the descriptor, or -1 with error set.
    static int OpenLockFile(const std::string& folder, const std::string& name,
                            std::string& error);

    // Checks an open shared-memory object: owned by this user, no group or other access.
    // otherUser, when given, tells whether the object belongs to another user.
    static bool CheckSharedMemoryObject(int fd, const std::string& objectName, std::string& error,
                                        bool* otherUser = nullptr);
};
