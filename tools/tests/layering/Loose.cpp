// A source outside every room.
