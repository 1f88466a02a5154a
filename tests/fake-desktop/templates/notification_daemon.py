'''The notification server: python3-dbusmock's own template.

Notify returns increasing ids; GetMethodCalls('Notify') on org.freedesktop.DBus.Mock shows what was
sent. Send an answer with EmitSignal('org.freedesktop.Notifications', 'ActionInvoked', 'us', [id, key]).
'''

from dbusmock.templates.notification_daemon import *  # noqa: F401,F403 pylint: disable=wildcard-import,unused-wildcard-import
