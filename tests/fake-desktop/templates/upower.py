'''UPower: python3-dbusmock's own template (no devices at first, on the adapter).

Add devices with AddAC, AddDischargingBattery, AddChargingBattery; change them with
SetDeviceProperties or RemoveDevice (all on org.freedesktop.DBus.Mock of /org/freedesktop/UPower).
Flip OnBattery or LidIsClosed with org.freedesktop.DBus.Properties.Set, which sends PropertiesChanged.
'''

from dbusmock.templates.upower import *  # noqa: F401,F403 pylint: disable=wildcard-import,unused-wildcard-import
