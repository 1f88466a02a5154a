'''The desktop portal's Settings interface (org.freedesktop.portal.Settings) of a desktop with no
colour preference: org.freedesktop.appearance color-scheme is 0.

Read answers as the portal of Debian 12 does, with the value inside a variant inside the reply's
variant; SettingChanged and ReadAll carry it in one variant. An unknown setting fails with
org.freedesktop.portal.Error.NotFound.

Helpers on org.freedesktop.DBus.Mock (object /org/freedesktop/portal/desktop):
  SetColorScheme(u scheme)                  0 no preference, 1 prefer dark, 2 prefer light
  SetSetting(s namespace, s key, v value)   any setting
  SetReadLayers(u layers)                   how many variants Read puts around a value (default 2;
                                            1 as newer portals do)
Both setters send SettingChanged.
'''

import dbus
from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Settings'
SYSTEM_BUS = False

APPEARANCE = 'org.freedesktop.appearance'


def load(mock, _parameters):
    mock.settings = {APPEARANCE: {'color-scheme': dbus.UInt32(0)}}
    mock.read_layers = 2
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({'version': dbus.UInt32(1)}, signature='sv'))


def wrapped(value, layers):
    '''The value inside this many variants (dbus-python's variant_level).'''
    if isinstance(value, (dbus.Array, dbus.Dictionary, dbus.Struct)):
        return type(value)(value, signature=value.signature, variant_level=layers)
    return type(value)(value, variant_level=layers)


def matches(namespace, patterns):
    '''ReadAll's filter: none or "" is every namespace, a trailing "*" a prefix.'''
    if not patterns or '' in patterns:
        return True
    return any(namespace == p or (p.endswith('*') and namespace.startswith(p[:-1])) for p in patterns)


@dbus.service.method(MAIN_IFACE, in_signature='ss', out_signature='v')
def Read(self, namespace, key):
    try:
        value = self.settings[str(namespace)][str(key)]
    except KeyError:
        raise dbus.exceptions.DBusException('Requested setting not found',
                                            name='org.freedesktop.portal.Error.NotFound') from None
    return wrapped(value, self.read_layers)


@dbus.service.method(MAIN_IFACE, in_signature='as', out_signature='a{sa{sv}}')
def ReadAll(self, namespaces):
    patterns = [str(n) for n in namespaces]
    return dbus.Dictionary({
        namespace: dbus.Dictionary({key: wrapped(value, 1) for key, value in keys.items()}, signature='sv')
        for namespace, keys in self.settings.items() if matches(namespace, patterns)
    }, signature='sa{sv}')


@dbus.service.method(MOCK_IFACE, in_signature='ssv', out_signature='')
def SetSetting(self, namespace, key, value):
    self.settings.setdefault(str(namespace), {})[str(key)] = value
    self.EmitSignal(MAIN_IFACE, 'SettingChanged', 'ssv', [namespace, key, wrapped(value, 1)])


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def SetColorScheme(self, scheme):
    SetSetting(self, APPEARANCE, 'color-scheme', dbus.UInt32(scheme))


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def SetReadLayers(self, layers):
    self.read_layers = max(1, int(layers))

