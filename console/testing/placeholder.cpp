namespace console::testing {}
