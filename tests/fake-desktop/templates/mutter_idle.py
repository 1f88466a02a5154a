'''The idle monitor of a GNOME session (org.gnome.Mutter.IdleMonitor), its core monitor only.

Helper on org.freedesktop.DBus.Mock (object /org/gnome/Mutter/IdleMonitor/Core):
  SetIdletime(t milliseconds)
'''

import dbus
from dbusmock import MOCK_IFACE

BUS_NAME = 'org.gnome.Mutter.IdleMonitor'
MAIN_OBJ = '/org/gnome/Mutter/IdleMonitor/Core'
MAIN_IFACE = 'org.gnome.Mutter.IdleMonitor'
SYSTEM_BUS = False


def load(mock, _parameters):
    mock.idle_ms = 0


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='t')
def GetIdletime(self):
    return dbus.UInt64(self.idle_ms)


@dbus.service.method(MOCK_IFACE, in_signature='t', out_signature='')
def SetIdletime(self, milliseconds):
    self.idle_ms = int(milliseconds)
