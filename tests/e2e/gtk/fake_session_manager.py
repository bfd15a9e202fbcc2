"""A stand-in for the desktop's session manager on the test's D-Bus session.

    fake_session_manager.py LOG

It owns org.gnome.SessionManager, answers what a GTK application asks of it
(RegisterClient, Inhibit, Uninhibit, IsInhibited, UnregisterClient) and writes
each call as one JSON line to LOG. SIGUSR1 makes it ask every registered
client whether the session may end (QueryEndSession), as at a log-off.
Its first line in LOG, "ready", comes once it owns its name.
"""

import json
import signal
import sys

from gi.repository import Gio, GLib

MANAGER_XML = """
<node>
  <interface name="org.gnome.SessionManager">
    <method name="RegisterClient">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="UnregisterClient"><arg type="o" direction="in"/></method>
    <method name="Inhibit">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="u" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="Uninhibit"><arg type="u" direction="in"/></method>
    <method name="IsInhibited"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>
  </interface>
</node>
"""

CLIENT_XML = """
<node>
  <interface name="org.gnome.SessionManager.ClientPrivate">
    <method name="EndSessionResponse"><arg type="b" direction="in"/><arg type="s" direction="in"/></method>
    <signal name="QueryEndSession"><arg type="u"/></signal>
    <signal name="EndSession"><arg type="u"/></signal>
    <signal name="CancelEndSession"/>
    <signal name="Stop"/>
  </interface>
</node>
"""


class Manager:
    def __init__(self, log_path):
        self.log = open(log_path, "a", buffering=1)
        self.connection = None
        self.clients = []
        self.inhibitors = {}
        self.next_cookie = 1
        self.manager_info = Gio.DBusNodeInfo.new_for_xml(MANAGER_XML).interfaces[0]
        self.client_info = Gio.DBusNodeInfo.new_for_xml(CLIENT_XML).interfaces[0]

    def write(self, call, **details):
        self.log.write(json.dumps(dict(call=call, **details)) + "\n")

    def on_manager_call(self, connection, sender, path, interface, method, params, invocation):
        args = params.unpack()
        if method == "RegisterClient":
            client_path = "/org/gnome/SessionManager/Client%d" % (len(self.clients) + 1)
            connection.register_object(client_path, self.client_info, self.on_client_call, None, None)
            self.clients.append(client_path)
            self.write("RegisterClient", app=args[0], path=client_path)
            invocation.return_value(GLib.Variant("(o)", (client_path,)))
        elif method == "UnregisterClient":
            self.write("UnregisterClient", path=args[0])
            invocation.return_value(None)
        elif method == "Inhibit":
            cookie = self.next_cookie
            self.next_cookie += 1
            self.inhibitors[cookie] = args[3]
            self.write("Inhibit", app=args[0], reason=args[2], flags=args[3], cookie=cookie)
            invocation.return_value(GLib.Variant("(u)", (cookie,)))
        elif method == "Uninhibit":
            self.inhibitors.pop(args[0], None)
            self.write("Uninhibit", cookie=args[0])
            invocation.return_value(None)
        elif method == "IsInhibited":
            inhibited = any(flags & args[0] for flags in self.inhibitors.values())
            invocation.return_value(GLib.Variant("(b)", (inhibited,)))

    def on_client_call(self, connection, sender, path, interface, method, params, invocation):
        if method == "EndSessionResponse":
            ok, reason = params.unpack()
            self.write("EndSessionResponse", path=path, ok=ok, reason=reason,
                       inhibitors=sorted(self.inhibitors.items()))
        invocation.return_value(None)

    def query_end(self):
        for path in self.clients:
            self.connection.emit_signal(None, path, "org.gnome.SessionManager.ClientPrivate", "QueryEndSession",
                                        GLib.Variant("(u)", (0,)))
        self.write("QueryEndSession", clients=len(self.clients))
        return GLib.SOURCE_CONTINUE

    def on_bus(self, connection, name):
        self.connection = connection
        connection.register_object("/org/gnome/SessionManager", self.manager_info, self.on_manager_call, None, None)

    def on_name(self, connection, name):
        self.write("ready")


def main():
    manager = Manager(sys.argv[1])
    Gio.bus_own_name(Gio.BusType.SESSION, "org.gnome.SessionManager", Gio.BusNameOwnerFlags.NONE,
                     manager.on_bus, manager.on_name, None)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, manager.query_end)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()


if __name__ == "__main__":
    main()
