-- A song recorded into a session as a user plays it in: in Ardour's headless
-- interpreter (ardour7-lua) on the dummy back end, a MIDI track with the
-- plug-in as its instrument, its input connected only to Ardour's virtual
-- keyboard port, the song's events written to that port at their times while
-- the track records, and the session saved, for ardour7-export to render.
-- Run by host-check.py, which names the session folder in BRISEL_SESSION_DIR
-- and the song in BRISEL_SONG_EVENTS, one event a line: its time in seconds
-- and its bytes. Prints "region <notes>" and "saved", or "failed: <why>".
io.stdout:setvbuf("no")

local dir = os.getenv("BRISEL_SESSION_DIR")
local name = os.getenv("BRISEL_SESSION_NAME") or "song"
local rate = 48000

local function closeSession()
  collectgarbage("collect")
  close_session()
end

local function fail(why)
  print("failed: " .. why)
  closeSession()
  os.exit(1)
end

local function waitFor(condition, seconds)
  for _ = 1, seconds * 100 do
    if condition() then return true end
    ARDOUR.LuaAPI.usleep(10000)
  end
  return condition()
end

local events = {}
for line in io.lines(os.getenv("BRISEL_SONG_EVENTS")) do
  local event = {}
  for word in line:gmatch("%S+") do event[#event + 1] = tonumber(word) end
  events[#events + 1] = event
end

local function record(session)
  local info
  for p in ARDOUR.LuaAPI.list_plugins():iter() do
    if p.type == ARDOUR.PluginType.LXVST and p.name == "Brisel 3" then info = p end
  end
  if not info then fail("Brisel 3 is not among the LXVST plug-ins") end
  local track = session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
    ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, info, nil, nil, 1, "Song",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front()
  if not track or track:nth_plugin(0):isnil() then fail("no track with the plug-in") end

  local keyboard
  local _, ports = AudioEngine:get_ports(ARDOUR.DataType("midi"), ARDOUR.PortList())
  for p in ports[2]:iter() do
    if p:name() == "x-virtual-keyboard" then keyboard = p end
  end
  if not keyboard then fail("no virtual keyboard port") end
  keyboard:connect(track:input():nth(0):name())
  local keys = keyboard:to_asyncmidiport()
  local parser = ARDOUR.RawMidiParser()

  track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
  session:maybe_enable_record(false)
  session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  if not waitFor(function() return session:actively_recording() end, 10) then fail("the transport does not record") end
  -- The song's clock is the transport's: an event goes out once the
  -- transport has passed its time, a millisecond late at most.
  local start = session:transport_sample() + rate / 2
  local next = 1
  while next <= #events do
    local now = session:transport_sample() - start
    while next <= #events and events[next][1] * rate <= now do
      for k = 2, #events[next] do
        if parser:process_byte(events[next][k]) then keys:write(parser:midi_buffer(), parser:buffer_size(), 0) end
      end
      next = next + 1
    end
    ARDOUR.LuaAPI.usleep(1000)
  end
  -- The releases ring out within the recorded range.
  ARDOUR.LuaAPI.usleep(2000000)
  session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  if not waitFor(function() return not session:transport_rolling() end, 10) then fail("the transport does not stop") end
  waitFor(function() return track:playlist():region_list():size() > 0 end, 10)
  ARDOUR.LuaAPI.usleep(500000)
  session:disable_record(false, false)
  track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
  ARDOUR.LuaAPI.usleep(500000)

  local notes = 0
  for region in track:playlist():region_list():iter() do
    local midi = region:to_midiregion()
    if not midi:isnil() then
      for _ in ARDOUR.LuaAPI.note_list(midi:model()):iter() do notes = notes + 1 end
    end
  end
  print("region " .. notes)
  if notes == 0 then fail("no notes were recorded") end
  session:save_state("")
end

AudioEngine:set_backend("None (Dummy)", "", "")
local created = create_session(dir, name, rate)
if not created then fail("no session") end
record(created)
created = nil
closeSession()
print("saved")
