#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A screen reader's view of a kit program, through pyatspi as Orca and
Accerciser use it. Each command prints one JSON object on stdout:

  app NAME                  the application once it is on the bus, and how
                            many times the desktop lists it
  window NAME TITLE         the window so titled, and every view in it
  click NAME TITLE LABEL    performs "click" on the button so named
  gone NAME                 once the application has left the bus
  listen NAME SECONDS       the events heard meanwhile (prints "listening"
                            on stderr once it listens)
  flood BUSNAME PATH COUNT  COUNT calls at once on the object, then how many
                            were answered and how many with an error

Waits up to 30 s for what it looks for; exits 1 (and says why) if it is not
there by then.
"""
import json
import sys
import time

import pyatspi

TIMEOUT = 30.0


def fail(message):
    print(json.dumps({"error": message}))
    sys.exit(1)


def until(find, what):
    deadline = time.monotonic() + TIMEOUT
    while True:
        try:
            found = find()
        except Exception as error:  # an object gone while we looked
            found = None
            last = str(error)
        else:
            last = ""
        if found is not None:
            return found
        if time.monotonic() > deadline:
            fail("timed out waiting for %s %s" % (what, last))
        time.sleep(0.1)


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    return None


def window(name, title):
    app = application(name)
    if app is None:
        return None
    for child in app:
        if child is not None and child.name == title:
            return child
    return None


def states(accessible):
    return sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates())


def relations(accessible):
    """Each relation as "type: role name" of each target, in the order given."""
    told = []
    for relation in accessible.getRelationSet():
        targets = [relation.getTarget(i) for i in range(relation.getNTargets())]
        told.append("%s: %s" % (pyatspi.relationToString(relation.getRelationType()),
                                ", ".join("%s %s" % (t.getRoleName(), t.name) for t in targets)))
    return told


def said(accessible):
    """What Orca speaks of an object it lands on, by its default settings:
    the name and the role, then the description when it says more (Orca
    reads it from the description, as from the DESCRIBED_BY targets)."""
    spoken = " ".join(part for part in (accessible.name, accessible.getRoleName()) if part)
    description = accessible.description
    if description and description != accessible.name:
        spoken += ". " + description
    return spoken


def describe(accessible):
    interfaces = accessible.get_interfaces()
    node = {
        "role": accessible.getRoleName(),
        "name": accessible.name,
        "description": accessible.description,
        "states": states(accessible),
        "interfaces": sorted(interfaces),
        "index": accessible.getIndexInParent(),
        "relations": relations(accessible),
        "said": said(accessible),
    }
    if "Component" in interfaces:
        component = accessible.queryComponent()
        node["screen"] = list(component.getExtents(pyatspi.DESKTOP_COORDS))
        node["window"] = list(component.getExtents(pyatspi.WINDOW_COORDS))
    if "Text" in interfaces:
        text = accessible.queryText()
        node["text"] = text.getText(0, -1)
        node["characters"] = text.characterCount
    if "Action" in interfaces:
        action = accessible.queryAction()
        node["actions"] = [action.getName(i) for i in range(action.nActions)]
    if "Image" in interfaces:
        image = accessible.queryImage()
        node["image"] = list(image.getImageExtents(pyatspi.DESKTOP_COORDS))
    node["children"] = [describe(child) for child in accessible]
    return node


def find_button(accessible, label):
    if accessible.getRoleName() == "push button" and accessible.name == label:
        return accessible
    for child in accessible:
        found = find_button(child, label)
        if found is not None:
            return found
    return None


def main(argv):
    command, name = argv[1], argv[2]
    if command == "app":
        app = until(lambda: application(name), "application " + name)
        attributes = dict(a.split(":", 1) for a in app.getAttributes())
        print(json.dumps({
            "name": app.name,
            "role": app.getRoleName(),
            "toolkit": app.toolkitName,
            "version": app.toolkitVersion,
            "attributes": attributes,
            "windows": [child.name for child in app],
            "listed": sum(1 for a in pyatspi.Registry.getDesktop(0)
                          if a is not None and a.name == name),
        }))
    elif command == "window":
        title = argv[3]
        print(json.dumps(describe(until(lambda: window(name, title), "window " + title))))
    elif command == "click":
        title, label = argv[3], argv[4]
        button = until(lambda: find_button(window(name, title), label),
                       "button %s in %s" % (label, title))
        action = button.queryAction()
        print(json.dumps({"done": bool(action.doAction(0))}))
    elif command == "gone":
        until(lambda: True if application(name) is None else None, name + " to leave")
        print(json.dumps({"gone": True}))
    elif command == "flood":
        flood(name, argv[3], int(argv[4]))
    elif command == "listen":
        listen(name, float(argv[3]))
    else:
        fail("unknown command " + command)


def listen(name, seconds):
    from gi.repository import GLib

    heard = []

    def on_event(event):
        heard_event = {"type": str(event.type), "detail1": event.detail1}
        try:
            if event.source.getApplication().name != name:
                return
        except Exception:
            pass  # a window that is gone has no application to ask
        try:
            heard_event["source"] = event.source.name
            heard_event["role"] = event.source.getRoleName()
            heard_event["said"] = said(event.source)
        except Exception:
            heard_event["source"] = None
        heard.append(heard_event)

    kinds = ["window:create", "window:destroy", "window:activate", "window:deactivate",
             "object:state-changed:focused", "object:children-changed"]
    for kind in kinds:
        pyatspi.Registry.registerEventListener(on_event, kind)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
    # Listening from the first turn of the loop on.
    GLib.idle_add(lambda: sys.stderr.write("listening\n") or sys.stderr.flush() or False)
    pyatspi.Registry.start()
    print(json.dumps({"events": heard}))


def flood(bus_name, path, count):
    from gi.repository import Gio, GLib

    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, GLib.VariantType("(s)"), 0, -1, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    loop = GLib.MainLoop()
    tally = {"answered": 0, "errors": 0}
    # Good and bad calls mixed, none waited for before the next is sent.
    calls = [("org.a11y.atspi.Accessible", "GetChildren", None),
             ("org.a11y.atspi.Accessible", "GetChildAtIndex", GLib.Variant("(s)", ("x",))),
             ("org.a11y.atspi.Component", "GetExtents", GLib.Variant("(u)", (0,))),
             ("org.a11y.atspi.Accessible", "GetRole", None)]

    def answered(connection, result, _):
        try:
            connection.call_finish(result)
        except GLib.Error:
            tally["errors"] += 1
        tally["answered"] += 1
        if tally["answered"] == count:
            loop.quit()

    for i in range(count):
        interface, method, args = calls[i % len(calls)]
        target = path if i % 8 != 7 else path + "/99/99"
        bus.call(bus_name, target, interface, method, args, None, 0, 60000, None,
                 answered, None)
    GLib.timeout_add(60000, loop.quit)
    loop.run()
    print(json.dumps(tally))


if __name__ == "__main__":
    main(sys.argv)
