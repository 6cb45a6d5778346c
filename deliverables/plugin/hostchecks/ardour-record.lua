-- A song recorded into a session as a user plays it in: in Ardour's headless
-- interpreter (ardour7-lua) on the dummy back end, a MIDI track with the
-- plug-in as its instrument, its input connected only to Ardour's virtual
-- keyboard port, the song's events written to that port at their times while
-- the track records, and the session saved, for ardour7-export to render.
-- Run by host-check.py, which names the session folder in BRISEL_SESSION_DIR
-- and the song in BRISEL_SONG_EVENTS, one event a line: its time in seconds
-- and its bytes; BRISEL_SESSION_OTHER, "<instrument>:<snapshot>", saves the
-- session a second time with another instrument; BRISEL_SESSION_GRID names an
-- effect put after the instrument, which passes its sound on and sees every
-- block the instrument sees. Prints "region <notes>" and "saved", or
-- "failed: <why>".
io.stdout:setvbuf("no")

local dir = os.getenv("BRISEL_SESSION_DIR")
local name = os.getenv("BRISEL_SESSION_NAME") or "song"
local rate = 48000

-- The pieces shared with the other host-check scripts, from beside this one.
local common = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "ardour-common.lua")
local closeSession, fail = common.closeSession, common.fail

local events = {}
for line in io.lines(os.getenv("BRISEL_SONG_EVENTS")) do
  local event = {}
  for word in line:gmatch("%S+") do event[#event + 1] = tonumber(word) end
  events[#events + 1] = event
end

local function record(session)
  local track = common.briselTrack(session, "Song")
  local play = common.keyboardInto(track)
  common.startRecording(session, track)
  -- The song's clock is the transport's: an event goes out once the
  -- transport has passed its time, a millisecond late at most.
  local start = session:transport_sample() + rate / 2
  local next = 1
  while next <= #events do
    local now = session:transport_sample() - start
    while next <= #events and events[next][1] * rate <= now do
      play(events[next], 2)
      next = next + 1
    end
    ARDOUR.LuaAPI.usleep(1000)
  end
  -- The releases ring out within the recorded range.
  ARDOUR.LuaAPI.usleep(2000000)
  common.stopRecording(session, track)

  common.recordedNotes(track)
  -- A watcher of where Ardour's blocks fall, after the instrument.
  local watcher = os.getenv("BRISEL_SESSION_GRID")
  if watcher and watcher ~= "" then
    local info = common.plugin(watcher)
    local effect = ARDOUR.LuaAPI.new_plugin(session, info.unique_id, info.type, "")
    if effect:isnil() or track:add_processor_by_index(effect, 1, nil, true) ~= 0 then fail("no " .. watcher) end
    if track:nth_plugin(1):display_name() ~= watcher then fail(watcher .. " does not follow the instrument") end
  end
  session:save_state("")

  -- The same track and region with another instrument in the plug-in's
  -- place, saved as a second snapshot of the session.
  local other, snapshot = (os.getenv("BRISEL_SESSION_OTHER") or ""):match("^([^:]+):(.+)$")
  if other then
    local info = common.plugin(other)
    local instrument = ARDOUR.LuaAPI.new_plugin(session, info.unique_id, info.type, "")
    if instrument:isnil() then fail("no " .. other) end
    track:remove_processor(track:nth_plugin(0), nil, true)
    if track:add_processor_by_index(instrument, 0, nil, true) ~= 0 then fail(other .. " does not take the track's place") end
    if track:nth_plugin(0):display_name() ~= other then fail("the track plays no " .. other) end
    session:save_state(snapshot)
  end
end

AudioEngine:set_backend("None (Dummy)", "", "")
local created = create_session(dir, name, rate)
if not created then fail("no session") end
record(created)
created = nil
closeSession()
print("saved")
