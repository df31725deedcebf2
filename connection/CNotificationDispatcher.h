#pragma once

#include "ZarimCallbacks.h"

#include <cstdint>
#include <string>
#include <vector>

class CLoggingFile;
class CLogSection;

// Decodes one notification from the program (u32 sender version, u32 id, payload), calls the
// host's callback for it and builds the reply. Every read is checked against the bytes
// received; a message that cannot be read is undeliverable and no callback runs.
class CNotificationDispatcher
{
public:
    struct Result
    {
        bool delivered = false;   // false: undeliverable, error says why
        eDllReturn code = ZARIM_OK;
        std::string error;
        std::vector<char> reply;  // the bytes to answer with
    };

    CNotificationDispatcher(const CZarimCallbackSlots& callbacks, CLoggingFile* log)
        : m_slots(callbacks), m_pLog(log)
    {
    }
    virtual ~CNotificationDispatcher() = default;

    // apiVersion is the host's interface version from the handshake; hostQuery answers
    // ZARIM_REQ_INFO_HOST (may be null).
    Result Dispatch(const char* data, uint64_t size, unsigned apiVersion,
                    PfnHostQuery hostQuery) const;

    // The reply {u32 4, u32 code}.
    static std::vector<char> CodeReply(eDllReturn code);

private:
    struct Reader;

    Result DispatchMessage(eDllMsg id, Reader& in, unsigned apiVersion,
                           PfnHostQuery hostQuery) const;
    Result Path(eDllMsg id, const char* name, Reader& in, unsigned apiVersion,
                PfnPath callback, const CLogSection& section) const;

    const CZarimCallbackSlots& m_slots;
    CLoggingFile* m_pLog;
};
