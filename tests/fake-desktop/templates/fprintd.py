'''fprintd mock template: one fingerprint reader and the fingers enrolled on it.

Parameters: "DevicePresent" (default True) and "EnrolledFingers" (default one finger).
Tests change the state through the mock interface: SetDevicePresent(b), SetEnrolledFingers(as)
and SetListError(s), an error name that ListEnrolledFingers answers with ("" for none).
'''

import dbus

from dbusmock import MOCK_IFACE, mockobject

BUS_NAME = 'net.reactivated.Fprint'
MAIN_OBJ = '/net/reactivated/Fprint/Manager'
MAIN_IFACE = 'net.reactivated.Fprint.Manager'
SYSTEM_BUS = True

DEVICE_PATH = '/net/reactivated/Fprint/Device/0'
DEVICE_IFACE = 'net.reactivated.Fprint.Device'
ERROR = 'net.reactivated.Fprint.Error.'


def _default_device(manager):
    if not manager.fake_present:
        raise dbus.exceptions.DBusException('No devices available', name=ERROR + 'NoSuchDevice')
    return dbus.ObjectPath(DEVICE_PATH)


def _devices(manager):
    return dbus.Array([dbus.ObjectPath(DEVICE_PATH)] if manager.fake_present else [], signature='o')


def _enrolled(manager, _user):
    if manager.fake_list_error:
        raise dbus.exceptions.DBusException('Refused', name=manager.fake_list_error)
    if not manager.fake_fingers:
        raise dbus.exceptions.DBusException('No fingers enrolled', name=ERROR + 'NoEnrolledPrints')
    return dbus.Array(manager.fake_fingers, signature='s')


def load(mock, parameters):
    mock.fake_present = bool(parameters.get('DevicePresent', True))
    mock.fake_fingers = [str(f) for f in parameters.get('EnrolledFingers', ['right-index-finger'])]
    mock.fake_list_error = ''
    mock.AddMethod(MAIN_IFACE, 'GetDefaultDevice', '', 'o', _default_device)
    mock.AddMethod(MAIN_IFACE, 'GetDevices', '', 'ao', _devices)
    mock.AddObject(DEVICE_PATH, DEVICE_IFACE, {
        'name': dbus.String('Fake fingerprint reader', variant_level=1),
        'scan-type': dbus.String('press', variant_level=1),
        'num-enroll-stages': dbus.Int32(5, variant_level=1),
    }, [])
    device = mockobject.objects[DEVICE_PATH]
    device.AddMethod(DEVICE_IFACE, 'ListEnrolledFingers', 's', 'as', lambda _device, user: _enrolled(mock, user))


@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='')
def SetDevicePresent(self, present):
    '''Whether the reader is there.'''
    self.fake_present = bool(present)


@dbus.service.method(MOCK_IFACE, in_signature='as', out_signature='')
def SetEnrolledFingers(self, fingers):
    '''The fingers every user has enrolled; none makes ListEnrolledFingers fail as fprintd does.'''
    self.fake_fingers = [str(f) for f in fingers]


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def SetListError(self, name):
    '''An error name for ListEnrolledFingers to answer with; empty for none.'''
    self.fake_list_error = str(name)
