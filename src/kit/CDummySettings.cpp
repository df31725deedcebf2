/*
 * Settings store for callers that need the interface but no persistence: each getter returns false
 * and leaves the caller's out arguments as they were, each setter reports failure, and the removal
 * calls do nothing, so the shared instance carries no state between users.
 */
#include "kit/CDummySettings.h"

CDummySettings scDummySettings;

bool CDummySettings::GetSetting(const std::string&, unsigned int&) const { return false; }
bool CDummySettings::SetSetting(const std::string&, unsigned int) { return false; }
bool CDummySettings::GetSetting(const std::string&, float&) const { return false; }
bool CDummySettings::SetSetting(const std::string&, float) { return false; }
bool CDummySettings::GetSetting(const std::string&, std::string&) const { return false; }
bool CDummySettings::SetSetting(const std::string&, const std::string&) { return false; }
bool CDummySettings::GetSetting(const std::string&, char**, int&) const { return false; }
bool CDummySettings::SetSetting(const std::string&, const char*, int) { return false; }
void CDummySettings::RemoveSetting(const std::string&) {}
bool CDummySettings::RemoveAllSettings(bool) { return false; }
