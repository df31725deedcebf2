/*
 * Gives the text for a message id or a return code. Ids are looked up among the requests of
 * CZarimFrame, codes in the table below. A value without a name gets a text holding its
 * hexadecimal value, built in a small per-thread ring, so callers do not free what they get.
 */
#include "core/ZarimDllTypes.h"

#include "core/CZarimFrame.h"

#include <cstdio>

namespace {

struct Name
{
    uint32_t value;
    const char* text;
};

// The values have gaps (0x1000000C and 0x10000017 are absent), so the table is searched by value
// and cannot be indexed.
constexpr Name kReturnCodes[] = {
    {0x00000000, "ZARIM_OK"},
    {0x10000000, "ZARIM_FAILED"},
    {0x10000001, "ZARIM_NOT_INTIALISED"},
    {0x10000002, "ZARIM_NO_INTERFACE"},
    {0x10000003, "ZARIM_PARAM_ERROR"},
    {0x10000004, "ZARIM_STRING_TOO_LONG"},
    {0x10000005, "ZARIM_BUFFER_TOO_SHORT"},
    {0x10000006, "ZARIM_UNSUPPORTED_VERSION"},
    {0x10000007, "ZARIM_OUTOFMEMORY"},
    {0x10000008, "ZARIM_UNKNOWN_MESSAGE"},
    {0x10000009, "ZARIM_CRITICAL_INTERNAL_ERR"},
    {0x1000000A, "ZARIM_BAD_SETTINGS"},
    {0x1000000B, "ZARIM_CANNOT_DO_FUNCTION_NOW"},
    {0x1000000D, "ZARIM_FILE_NOT_FOUND"},
    {0x1000000E, "ZARIM_INVALID_FILE_FORMAT"},
    {0x1000000F, "ZARIM_COMMS_TIMEOUT"},
    {0x10000010, "ZARIM_INVALID_PROJECT_ASSET"},
    {0x10000011, "ZARIM_FAILED_TO_LOAD_ASSET"},
    {0x10000012, "ZARIM_NO_NODE_SELECTED"},
    {0x10000013, "ZARIM_NO_COMMS"},
    {0x10000014, "ZARIM_BAD_COMMS_REPLY"},
    {0x10000015, "ZARIM_COMMS_ERROR"},
    {0x10000016, "ZARIM_CANNOT_START_PROCESS"},
    {0x10000018, "ZARIM_UNKNOWN_HOST_RENDERER"},
    {0x10000019, "ZARIM_PROCESS_NOT_RUNNING"},
    {0x10000020, "ZARIM_UNKNOWN_CAMERA"},
    {0x10000021, "ZARIM_INTERNAL_EXT_MEM_ERR"},
    {0x10000022, "ZARIM_ANOTHER_HOST_CONNECTION_DETECTED"},
    {0x10000023, "ZARIM_CANNOT_FIND_PROCESS"},
    {0x100000FF, "ZARIM_UNKNOWN_ERROR"},
};

// Texts built for values without a name: each thread keeps its last few, so a text stays valid
// well past the call that returned it without the store growing with every new value.
const char* UnknownText(const char* prefix, uint32_t value)
{
    // The 17th unknown text on a thread overwrites the first, and none outlives its thread.
    constexpr int kSlots = 16;
    thread_local char slots[kSlots][48];
    thread_local int next = 0;
    char* slot = slots[next];
    next = (next + 1) % kSlots;
    // The longer prefix used here, "UNKNOWN RETURN CODE", makes 32 characters and the terminating
    // zero, within the 48 of a slot.
    std::snprintf(slot, sizeof slots[0], "<%s 0x%08x>", prefix, value);
    return slot;
}

// Null tells the caller to build an unknown text instead.
template <size_t N>
const char* Find(const Name (&table)[N], uint32_t value)
{
    for (const Name& name : table)
        if (name.value == value)
            return name.text;
    return nullptr;
}

} // namespace

const char* GetDllMessage(eDllMsg id)
{
    const CZarimFrame::MessageInfo* info =
        CZarimFrame::Find(id, CZarimFrame::eDirection::Request);
    // A request that is found but not listed is reported as unknown too.
    return info && info->listed ? info->name : UnknownText("UNKNOWN MSG", id);
}

const char* GetDllReturnCodeString(eDllReturn code)
{
    const char* text = Find(kReturnCodes, code);
    return text ? text : UnknownText("UNKNOWN RETURN CODE", code);
}
