-- A session in Ardour's headless interpreter (ardour7-lua) on the dummy
-- back end: a MIDI track with the plug-in as its instrument, notes played
-- into it and recorded as a region, the track rendered with its processing
-- into the session's float WAV files (Ardour's bounce; its headless export,
-- which host-check.py's ardour-export runs, now and then aborts in the C
-- library's heap checks on its way out and starts the song some frames off
-- even with our two-parameter test instrument, and with an instrument of
-- thousands of parameters now and then plays none of the track's MIDI), a
-- parameter changed, the session saved, closed and loaded again. Run by
-- host-check.py,
-- which names the session folder in BRISEL_SESSION_DIR and reads the lines
-- this prints:
--   region <notes>      the recorded region's note count
--   export <path>       a rendered file, one per channel
--   restored <value>    the parameter after the reload
-- and "failed: <why>" on the first thing that does not work.
io.stdout:setvbuf("no")

local dir = os.getenv("BRISEL_SESSION_DIR")
local name = "brisel"
local rate = 48000
local changed = 0.3 -- parameter 0, the master volume; 0.5 by default

-- A session's objects held by the script (tracks, plug-ins, ports) must go
-- before the session does: the work on one runs in a function, and what it
-- leaves behind is collected before the session closes.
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

local function firstSession(session)
  local info
  for p in ARDOUR.LuaAPI.list_plugins():iter() do
    if p.type == ARDOUR.PluginType.LXVST and p.name == "Brisel 3" then info = p end
  end
  if not info then fail("Brisel 3 is not among the LXVST plug-ins") end

  local track = session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
    ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, info, nil, nil, 1, "Brisel",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front()
  if not track or track:nth_plugin(0):isnil() then fail("no track with the plug-in") end

  -- The notes come through Ardour's virtual keyboard port, as a player's
  -- keys would, while the track records.
  local keyboard
  local _, ports = AudioEngine:get_ports(ARDOUR.DataType("midi"), ARDOUR.PortList())
  for p in ports[2]:iter() do
    if p:name() == "x-virtual-keyboard" then keyboard = p end
  end
  if not keyboard then fail("no virtual keyboard port") end
  keyboard:connect(track:input():nth(0):name())
  local keys = keyboard:to_asyncmidiport()
  local parser = ARDOUR.RawMidiParser()
  local function send(status, key, velocity)
    for _, byte in ipairs({ status, key, velocity }) do
      if parser:process_byte(byte) then keys:write(parser:midi_buffer(), parser:buffer_size(), 0) end
    end
  end

  track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
  session:maybe_enable_record(false)
  session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  if not waitFor(function() return session:actively_recording() end, 10) then fail("the transport does not record") end
  ARDOUR.LuaAPI.usleep(200000)
  for _, key in ipairs({ 60, 64, 67, 72, 48 }) do
    send(0x90, key, 100)
    ARDOUR.LuaAPI.usleep(250000)
    send(0x80, key, 0)
    ARDOUR.LuaAPI.usleep(50000)
  end
  ARDOUR.LuaAPI.usleep(200000)
  session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  if not waitFor(function() return not session:transport_rolling() end, 10) then fail("the transport does not stop") end
  -- The capture is written out after the stop; Ardour's recorder must be
  -- done with it before the record state changes again.
  waitFor(function() return track:playlist():region_list():size() > 0 end, 10)
  ARDOUR.LuaAPI.usleep(500000)
  session:disable_record(false, false)
  track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
  ARDOUR.LuaAPI.usleep(500000)

  local notes, finish = 0, 0
  for region in track:playlist():region_list():iter() do
    local midi = region:to_midiregion()
    if not midi:isnil() then
      for _ in ARDOUR.LuaAPI.note_list(midi:model()):iter() do notes = notes + 1 end
      finish = math.max(finish, (region:position() + region:length()):samples())
    end
  end
  print("region " .. notes)
  if notes == 0 then fail("no notes were recorded") end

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
