# The floors of src/, lowest first. A folder includes headers of its own floor and the floors
# below it, never of a floor above; each core library links exactly the core libraries whose
# headers it includes. tests/layering checks both in ./dev test (cmake/check_layering.cmake).
set(CHEYU_FLOORS
  "text files platform"    # ground floor: Text and encodings, whole files, what differs per OS
  "net"                    # HTTP, cookies, JSON
  "lists candidates"       # the row stores and number files; candidate generation
  "query harvest update"   # the workers: availability query, site harvest, self-update
  "session"                # the session store, a peer of the application's parts
  "app"                    # process-wide state, the clicks' wiring, settings, log
  "gui cli")               # the Qt program and cheyu-cli, on top
# Folders of one floor that never include each other.
set(CHEYU_APART gui cli)
# Folders whose CMakeLists.txt is not held to the link rule (more than one target).
set(CHEYU_LINK_UNCHECKED gui)
