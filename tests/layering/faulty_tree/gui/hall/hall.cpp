// A room with no place in the rooms.
