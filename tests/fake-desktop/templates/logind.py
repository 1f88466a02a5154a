'''logind as the application uses it: inhibitors, the lid, a session's brightness.

Inhibit records the caller's uid and pid and returns the write end of a pipe; the inhibitor
lasts until every copy of that descriptor is closed, as with the real service.

Helpers on org.freedesktop.DBus.Mock (object /org/freedesktop/login1):
  RefuseInhibit(s why)        later Inhibit calls with this why fail (why is our type name)
  AllowInhibit()              forget every refusal
  GetBrightness(s subsystem, s name) -> i   the last SetBrightness value, -1 when never set
  SetBacklightRoot(s folder)  SetBrightness also writes folder/<name>/brightness (a fixture tree)
The lid: Set org.freedesktop.login1.Manager LidClosed through org.freedesktop.DBus.Properties,
which sends PropertiesChanged.
'''

import os

import dbus
from dbusmock import MOCK_IFACE, mockobject
from gi.repository import GLib

BUS_NAME = 'org.freedesktop.login1'
MAIN_OBJ = '/org/freedesktop/login1'
MAIN_IFACE = 'org.freedesktop.login1.Manager'
SESSION_IFACE = 'org.freedesktop.login1.Session'
SESSION_OBJ = '/org/freedesktop/login1/session/auto'
SYSTEM_BUS = True


def load(mock, parameters):
    mock.inhibitors = []
    mock.refused = set()
    mock.brightness = {}
    mock.backlight_root = ''

    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'LidClosed': dbus.Boolean(parameters.get('LidClosed', False)),
        'Docked': dbus.Boolean(False),
        'PreparingForSleep': dbus.Boolean(False),
    }, signature='sv'))
    mock.AddMethods(MAIN_IFACE, [
        ('Suspend', 'b', '', ''),
        ('CanSuspend', '', 's', 'ret = "yes"'),
        ('GetSession', 's', 'o', f'ret = "{SESSION_OBJ}"'),
        ('GetSessionByPID', 'u', 'o', f'ret = "{SESSION_OBJ}"'),
    ])

    def set_brightness(_session, subsystem, name, value):
        mock.brightness[(str(subsystem), str(name))] = int(value)
        if mock.backlight_root and subsystem == 'backlight':
            with open(os.path.join(mock.backlight_root, name, 'brightness'), 'w', encoding='ascii') as f:
                f.write(f'{int(value)}\n')

    mock.AddObject(SESSION_OBJ, SESSION_IFACE, {'Id': 'auto', 'Active': True}, [])
    mockobject.objects[SESSION_OBJ].AddMethod(SESSION_IFACE, 'SetBrightness', 'ssu', '', set_brightness)


def caller(connection, sender, method):
    return int(connection.call_blocking('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                                        method, 's', (sender,)))


@dbus.service.method(MAIN_IFACE, in_signature='ssss', out_signature='h',
                     sender_keyword='sender', connection_keyword='connection')
def Inhibit(self, what, who, why, mode, sender=None, connection=None):
    if str(why) in self.refused:
        raise dbus.exceptions.DBusException('inhibitor refused', name='org.freedesktop.DBus.Error.AccessDenied')
    entry = (str(what), str(who), str(why), str(mode),
             dbus.UInt32(caller(connection, sender, 'GetConnectionUnixUser')),
             dbus.UInt32(caller(connection, sender, 'GetConnectionUnixProcessID')))
    self.inhibitors.append(entry)
    read_end, write_end = os.pipe()

    def dropped(fd, _condition):
        os.close(fd)
        if entry in self.inhibitors:
            self.inhibitors.remove(entry)
        return GLib.SOURCE_REMOVE

    GLib.unix_fd_add_full(GLib.PRIORITY_HIGH, read_end, GLib.IO_HUP | GLib.IO_ERR, dropped)
    handed = dbus.types.UnixFd(write_end)  # a copy; ours closes now, the caller's is the last
    os.close(write_end)
    return handed


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='a(ssssuu)')
def ListInhibitors(self):
    return dbus.Array(self.inhibitors, signature='(ssssuu)')


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def RefuseInhibit(self, why):
    self.refused.add(str(why))


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='')
def AllowInhibit(self):
    self.refused.clear()


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='i')
def GetBrightness(self, subsystem, name):
    return self.brightness.get((str(subsystem), str(name)), -1)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def SetBacklightRoot(self, folder):
    self.backlight_root = str(folder)
