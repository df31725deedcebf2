#pragma once

#include "core/CZarimSharedMemoryManager.h"

#include <sys/types.h>

// CZarimSharedMemoryManager on a POSIX shared-memory object. The object's name is the block's
// name with this user's id and the lock folder's identity appended (CZarimUserIpc); an existing
// object is used only when it is this user's and private. The constructor opens or creates and
// maps it.
class CZarimSharedMemoryManagerPosix : public CZarimSharedMemoryManager
{
public:
    explicit CZarimSharedMemoryManagerPosix(const std::string& name);
    ~CZarimSharedMemoryManagerPosix() override;

    bool Initialise() override;
    // Zeroes the block, unmaps it and removes the object's name.
    void Shutdown() override;
    void Detach() override;
    bool IsIntact() const override;
    // The name, under the present channel key, leads to the mapped object.
    bool IsCurrent() const override;
    // Detaches; a name under an old key that still leads to the block is removed with it.
    void Retire() override;
    // The last Initialise found the name held by an object of another user.
    bool IsHeldByAnotherUser() const { return m_bHeldByAnotherUser; }

    bool Initialise(bool retry);
    // Opens the existing object read-write; true when open.
    bool OpenSharedMemoryHandle();
    // Creates the object (mode 0600, never replacing one that exists) at full size.
    bool CreateSharedMemoryHandle();

    const std::string& GetObjectName() const { return m_strObjectName; }

    // True when no object holds the name or the one that does is this user's and private;
    // opens nothing for good and changes nothing. False with the reason otherwise.
    // otherUser, when given, tells whether another user's object holds the name.
    static bool CheckExistingObject(const std::string& name, std::string& error,
                                    bool* otherUser = nullptr);

private:
    void CloseHandle();
    // The object name leads to the mapped object.
    bool NameLeadsToBlock() const;

    std::string m_strObjectName;
    bool m_bHeldByAnotherUser = false;
    // The mapped object's identity.
    dev_t m_objectDevice = 0;
    ino_t m_objectInode = 0;
};
