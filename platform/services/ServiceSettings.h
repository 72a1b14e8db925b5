#pragma once
// ServiceSettings: the deployment settings of the platform services (analytics keys, social
// application secrets, video-service credentials), which never stand in the source. A setting
// "name" comes from the environment variable VEXHOLD_<NAME> (upper case) when that is set, else from
// the line "name=value" of "services.cfg" in the writable folder, else it is empty and the service
// runs without it. Values are never logged.

#include <map>
#include <string>

namespace services {

// The value of a setting; empty when neither source has it.
std::string getSetting(const std::string& name);

// The settings of a "services.cfg" text: one "name=value" per line, blanks around either trimmed;
// empty lines, lines starting with "#" and lines without "=" are skipped; a later line of a name
// wins.
std::map<std::string, std::string> parseSettings(const std::string& text);

// "VEXHOLD_" + the name in upper case, every character other than a letter or digit as "_".
std::string environmentName(const std::string& name);

} // namespace services
