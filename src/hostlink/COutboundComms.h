#pragma once

#include "core/ZarimDllTypes.h"

#include <string>
#include <vector>

class CZarimSharedMemorySender;
class IApiOutboundCommsCallbacks;
class IGlobalDataController;

// One notification to the host: u32 DLL API version, u32 message id, then the payload that
// each message class writes.
class COutboundComms
{
public:
    COutboundComms(IApiOutboundCommsCallbacks& callbacks, eDllMsg id, const std::string& name)
        : m_nMessageId(id), m_strName(name), m_rCallbacks(callbacks)
    {
    }
    virtual ~COutboundComms() = default;

    COutboundComms(const COutboundComms&) = delete;
    COutboundComms& operator=(const COutboundComms&) = delete;

    // True when other may take this queued message's place. Base rule: same message id.
    virtual bool MatchForRemoval(const COutboundComms& other) const;
    // Builds the frame in frame, sends it and hands back the library's answer (new[], the
    // caller's). The caller keeps frame between messages: a frame over 32 MiB in a fresh
    // allocation comes as fresh pages, which cost far more to fault in than to fill.
    virtual eDllReturn WritePayloadToSocket(bool binary, CZarimSharedMemorySender* sender,
                                            char** reply, unsigned int& replySize,
                                            std::string& error, std::vector<char>& frame);
    // Handles the library's answer; extra bytes after the code are an error.
    virtual eDllReturn ProcessResponse(bool binary, eDllReturn code, const unsigned char* extra,
                                       unsigned int extraSize, std::string& error,
                                       IGlobalDataController& data);
    // True when the content equals the last one of its kind that was sent.
    virtual bool MatchesLastUsedCRC() const { return false; }
    // Records the content as sent; called only after a successful send.
    virtual void CommitCRC() const {}

    eDllMsg GetMessageId() const { return m_nMessageId; }
    // The message's name and the values it carries.
    std::string GetName() const { return m_strName + m_strDetails; }

    // Writes the header; null when the buffer cannot hold it.
    unsigned char* WriteOutboundApiHeader(bool binary, unsigned char* buffer,
                                          unsigned int bufferSize) const;

    // Appends the payload after what payload holds; false with code and error set when it
    // cannot be built.
    virtual bool WritePayload(std::vector<char>& payload, eDllReturn& code,
                              std::string& error) const = 0;

protected:
    eDllReturn SendStandardPayload(CZarimSharedMemorySender* sender, char** reply,
                                   unsigned int& replySize, unsigned char* frame,
                                   unsigned int frameSize, std::string& error);

    eDllMsg m_nMessageId;
    std::string m_strName;
    // Values shown in the log line of each message but not in its failures: the failures of
    // one kind of message for one light are one text, which the log folds as repeats.
    std::string m_strDetails;
    IApiOutboundCommsCallbacks& m_rCallbacks;
};
