#pragma once
// DeviceInfo: the identifier the game gives this installation for the arena registration. It is a
// random UUID made once and kept in the writable folder (file "device_id"), not a hardware id, so it
// says nothing about the device and goes with the game's data. One process-wide object without state.

#include <string>

class DeviceInfo {
public:
    static DeviceInfo* getInstance();

    // The kept identifier; made and kept when the file is missing. A file that does not hold a UUID is
    // set aside ("device_id.bad") and replaced. When the new one cannot be written (logged), it still
    // serves for this run.
    std::string getDeviceId() const;

    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in hexadecimal digits.
    static bool isUuid(const std::string& text);
    // A version-4 (random) UUID from the system's entropy source.
    static std::string makeUuid();

private:
    DeviceInfo() = default;
};
