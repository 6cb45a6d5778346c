-- A session in Ardour's headless interpreter (ardour7-lua) on the dummy
-- back end: a MIDI track with the plug-in as its instrument, notes played
-- into it and recorded as a region, the track rendered with its processing
-- into the session's float WAV files (Ardour's bounce; its headless export,
-- which host-check.py's ardour-export runs, now and then aborts in the C
-- library's heap checks on its way out and starts the song some frames off
-- even with our two-parameter test instrument, and with an instrument of
-- thousands of parameters now and then plays none of the track's MIDI or
-- hangs: 2 to 4 renders of 25, ours and our test instrument's given as many
-- parameters alike, on a machine busy with other work, and a quarter to a
-- half beside CPU-bound loops on its cores), a parameter changed, the
-- session saved, closed and loaded again. Run by host-check.py, which names
-- the session folder in BRISEL_SESSION_DIR and reads the lines this prints:
--   region <notes>      the recorded region's note count
--   export <path>       a rendered file, one per channel
--   restored <value>    the parameter after the reload
-- and "failed: <why>" on the first thing that does not work.
io.stdout:setvbuf("no")

local dir = os.getenv("BRISEL_SESSION_DIR")
local name = "brisel"
local rate = 48000
local changed = 0.3 -- parameter 0, the master volume; 0.5 by default

-- The pieces shared with the other host-check scripts, from beside this one.
local common = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "ardour-common.lua")
local closeSession, fail = common.closeSession, common.fail

local function firstSession(session)
  local track = common.briselTrack(session, "Brisel")
  -- Notes played while the track records.
  local play = common.keyboardInto(track)
  common.startRecording(session, track)
  ARDOUR.LuaAPI.usleep(200000)
  for _, key in ipairs({ 60, 64, 67, 72, 48 }) do
    play({ 0x90, key, 100 })
    ARDOUR.LuaAPI.usleep(250000)
    play({ 0x80, key, 0 })
    ARDOUR.LuaAPI.usleep(50000)
  end
  ARDOUR.LuaAPI.usleep(200000)
  common.stopRecording(session, track)

  local finish = common.recordedNotes(track)

  -- From the start to a second past the region's end, so the releases ring out.
  local rendered = track:bounce_range(0, finish + rate, ARDOUR.InterThreadInfo(), track:main_outs(), false, "")
  if rendered:isnil() then fail("the track does not render") end
  for c = 0, rendered:to_audioregion():n_channels() - 1 do
    print("export " .. rendered:source(c):to_filesource():path())
  end

  ARDOUR.LuaAPI.set_processor_param(track:nth_plugin(0), 0, changed)
  session:save_state("")
end

AudioEngine:set_backend("None (Dummy)", "", "")
local created = create_session(dir, name, rate)
if not created then fail("no session") end
firstSession(created)
created = nil
closeSession()

-- Ardour keeps every parameter's value beside the plug-in's chunk. The one
-- changed goes back to its default there, so only the chunk can bring it back.
local file = dir .. "/" .. name .. ".ardour"
local xml = ARDOUR.LuaAPI.file_get_contents(file)
if not xml:find("<chunk", 1, true) then fail("the session holds no chunk of the plug-in") end
local edited, count = xml:gsub('(<Controllable name="M%. Volume" [^>]-value=")[^"]*(")', "%10.5%2")
if count ~= 1 then fail("the session holds no value of the master volume") end
local out = io.open(file, "w")
out:write(edited)
out:close()

local function reloadedValue(session)
  local reloaded = session:route_by_name("Brisel")
  if not reloaded or reloaded:nth_plugin(0):isnil() then return nil end
  return ARDOUR.LuaAPI.get_processor_param(reloaded:nth_plugin(0), 0)
end

local loaded = load_session(dir, name)
if not loaded then fail("the session does not load again") end
local value = reloadedValue(loaded)
loaded = nil
if not value then fail("the reloaded session lost the plug-in") end
print(string.format("restored %.4f", value))
closeSession()
