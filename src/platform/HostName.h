#pragma once

#include <QString>

// The name the user gave this computer.
namespace HostName {

// PRETTY_HOSTNAME of /etc/machine-info (what the desktop's "device name" sets), else the host
// name; empty when neither is known.
QString pretty();

// The PRETTY_HOSTNAME value of a machine-info text (shell-style KEY=VALUE lines).
QString prettyFromMachineInfo(const QByteArray& text);

} // namespace HostName
