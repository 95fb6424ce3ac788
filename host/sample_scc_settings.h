// sample_scc_settings.h - the sample workspace bound to a folder server of the SCC provider.
#pragma once

#include <string>

// Writes the workspace's "SourceControl" settings for the provider that "orvanta scc-server" registers: the
// server folder as the aux project path, the user, the project "sample" and the workspace's folder as the
// local root. Empty on success, else what failed.
std::u16string WriteSampleSccSettings(const std::u16string& workspace, const std::u16string& server,
                                      const std::u16string& user);
