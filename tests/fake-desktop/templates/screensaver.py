'''org.freedesktop.ScreenSaver on the session bus: inhibits and the session's idle time.

An inhibit lasts until UnInhibit with its cookie, or until the caller leaves the bus.

Helpers on org.freedesktop.DBus.Mock (object /org/freedesktop/ScreenSaver):
  ListInhibits() -> a(ussu)   cookie, application name, reason, caller pid
  SetSessionIdleTime(u seconds)
'''

import dbus
from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.ScreenSaver'
MAIN_OBJ = '/org/freedesktop/ScreenSaver'
MAIN_IFACE = 'org.freedesktop.ScreenSaver'
SYSTEM_BUS = False


def load(mock, _parameters):
    mock.inhibits = {}
    mock.next_cookie = 1
    mock.idle_seconds = 0


@dbus.service.method(MAIN_IFACE, in_signature='ss', out_signature='u',
                     sender_keyword='sender', connection_keyword='connection')
def Inhibit(self, application, reason, sender=None, connection=None):
    cookie = self.next_cookie
    self.next_cookie += 1
    pid = connection.call_blocking('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                                   'GetConnectionUnixProcessID', 's', (sender,))
    self.inhibits[cookie] = (dbus.UInt32(cookie), str(application), str(reason), dbus.UInt32(pid))

    def owner_changed(owner):
        if not owner:
            self.inhibits.pop(cookie, None)

    connection.watch_name_owner(sender, owner_changed)
    return dbus.UInt32(cookie)


@dbus.service.method(MAIN_IFACE, in_signature='u', out_signature='')
def UnInhibit(self, cookie):
    self.inhibits.pop(int(cookie), None)


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='u')
def GetSessionIdleTime(self):
    return dbus.UInt32(self.idle_seconds)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(ussu)')
def ListInhibits(self):
    return dbus.Array(list(self.inhibits.values()), signature='(ussu)')


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def SetSessionIdleTime(self, seconds):
    self.idle_seconds = int(seconds)
