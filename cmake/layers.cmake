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

# The rooms of gui/, lowest first, as the floors: a file includes headers of its own room and of
# the rooms below it, never above. Files directly in gui/ (main.cpp) are the program itself.
set(CHEYU_GUI_ROOMS
  "base"            # Qt texts, the hand-over to the window's thread, boxes, file dialogs
  "update"          # the update window, which only draws
  "ports"           # the Qt side of each port, one file each
  "browser lists plate"  # the embedded browser; the table models, the view, columns and menus;
                         # the plate drawn as on the car and the picture of the starred plates
  "panels"          # one panel per job, over the widgets the window hands it
  "window"          # the main window: builds every tab and hands each panel its widgets
  "probe")          # the whole-app tests' probe, inert unless its variable is set
# Rooms of one floor that never include each other.
set(CHEYU_GUI_APART browser lists plate)
# The panels: a panel includes no other panel, and only window/ (and the program) knows them.
set(CHEYU_GUI_PANELS panels)
set(CHEYU_GUI_PANELS_KNOWN_BY window)
