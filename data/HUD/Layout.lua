-- The main interface script, run once the screens and their windows exist
-- (and again by the console command "ClientTest"). The windows' own scripts
-- hand the player from one login window to the next.
LayoutLoaded = true
