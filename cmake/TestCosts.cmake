# What the tests far slower than most take, in seconds, measured in the CI's
# sanitizer build on busy cores (most take a tenth of a second; a test
# not listed counts as that). Keyed "Suite.Test", or "Suite" for each of its
# tests. cmake/TestGroups.cmake fills a program's groups up to
# BRISEL_TEST_GROUP_COST seconds by these and gives each group its sum as its
# ctest COST, so ctest starts the longest first: a fresh build folder has no
# timings of its own, and a long group started last ends the run alone.
set(BRISEL_TEST_COSTS
  QuendrixJackProgram.PlaysTheDemoSongOnTheRoutedPortsAndComesBackAfterTheServer=47
  JackServerLossLong.EachLostClientIsClosedWithoutHangingAndTheNextOneOpens=45
  LibraryBank.EachImportersLibraryBecomesABankThePlayerRenders=26
  BankToolRun.ARunKilledPartWayLeavesNothingAndTheNextWritesTheSameBank=7
  BankToolRun.OfTwoRunsOntoOneOutputExactlyOneWritesAWholeBank=5
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/keep_on_rolling_mid=17
  InstrumentFiles.ThreeHundredRestoresWithoutRenderingKeepTheKeyMapsBounded=3
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/careless_perc_redfarn_mid=16
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/linns_basket_mid=16
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/relax_song_mid=15
  QuendrixProgram.ThreeStartsOnADisplayQuitByTheQuitCommandEachEndCleanly=14
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/chemistry_lab_mid=13
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/the_fast_route_mid=13
  VsKernelReferenceFixture.EveryMemberMatchesThePlainReferenceVoice=6
  FluidSynthSongs.EachChannelOfAGeneralMidiSongSoundsAsFluidSynthPlaysIt=13
  SoundFontBesideFluidSynth=3
  QuendrixProgram.APresetsGeneratorsAddToItsInstrumentsInTheBankAndTheRender=4
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/run_for_your_life_mid=13
  QuendrixDocumentsProgram.ARenderPlaysTheBankItIsGivenAndEndsAtAFileItCannotTake=13
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/busy_schedule_mid=12
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/harp_harmony_mid=12
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/no_work_song_redfarn_mid=11
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/be_sharp_bw_redfarn_mid=10
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/the_hobo_redfarn_mid=10
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/boogi_marabi_redfarn_mid=10
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/tttheme2_mid=9
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/modern_motion_mid=8
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/moo_redfarn_mid=8
  EditorPages.TheSoundPagesViewsAndTheMacroPagesOverviewsEachShowTheirControls=8
  EditorPages.EachPageShowsItsControlsAndNothingOfThePageBefore=8
  EditorPages.TheMatrixEffectsTriggerRulesStepsMacroPageAndKeyCommandsAreReachedByMouseAndByKey=8
  VsSpecialFixture.HugeStepsStayInsideTheWindow=8
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/mighty_giant_run_mid=7
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/ttsong_iv_imuh3_mid=7
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/06_Greensleeves_mid_gz=7
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/city_blues_redfarn_mid=7
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/wood_whistles_mid=7
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/03_SkipToMyLoo_mid_gz=7
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/midnight_snow_run_mid=7
  QuendrixHeadlessStarts.ThreeHeadlessStartsEndedByTerminationEachEndCleanly=7
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/slow_neasy_redfarn_mid=6
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/05_ScarboroughFair_mid_gz=6
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/mosey_along_redfarn_mid=6
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/say_what_redfarn_mid=6
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/5432gone_redfarn_mid=6
  QuendrixProgram.ThreeRendersOverOneSettingsFolderEachEndCleanlyAndTheLaterOnesWriteNoSettings=6
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/07_AmazingGrace_mid_gz=6
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/ultimate_run_mid=6
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/flying_scotsman_mid=5
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/coconut_run2_mid=5
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/ttsong_iii_imuh3_mid=5
  QuendrixProgram.ARenderThatSoundsWrongSaysSoByChannelAndStillEndsAsARender=5
  QuendrixProgram.AProgramChangeOnTheDrumChannelKeepsTheDrumsOfTheDefaultBank=6
  GroupWatchdog.LetsAGroupOfSlowTestsFinish=5
  UsfImportDos.ImageMadeByMkfsFatAndMtools=5
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/01_StartWithMiddleC_mid=5
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/06_DownAndUp_mid=5
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/chuggachugga_mid=5
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/02_ChordOfCMajor_mid=4
  UsfImportKrz.FileOnAnImageMadeByMtoolsReadsAsThePlainFile=4
  ZoneChunkBytes.ChunksCutAtEveryLengthReadAsRecorded=4
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/03_UpAndDown_mid=4
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/train_filled_with_cash_mid=4
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/04_FrereJacques_mid=4
  GroupWatchdog.StopsATestThatHangsAndNamesIt=4
  GroupWatchdog.StopsAProgramThatHangsOutsideItsTests=4
  VsSpecialFixture.FastKernelRendersWhatTheTableKernelOfItsGroupRenders=4
  DictBTree.RandomInsertsAndRemovesKeepEveryInvariant=4
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/01_ClairDeLaLune_mid=4
  QuendrixRewireProgram.TheSamplerPlaysItsDefaultBankForTheMixer=4
  JackMidi.AClientJoinsAServerThatComesBack=4
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/04_ClairDeLaLune_mid=4
  VoiceEnginePairs.UnfilteredVoicesInGroupsPlayAsOneByOne=4
  Orders/TypedBTreeRandom.KeepsInvariantsThroughRandomInsertsAndRemovesWithDuplicates/0=3
  QuendrixProgram.AStartRemovesWhatKilledSavesAndRendersLeft=3
  JackDeviceTest.TheDefaultListFollowsTheServerAway=3
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/02_LavendersBlue_mid=3
  QuendrixProgram.AnOutputThatCannotBeWrittenEndsTheRenderWithOneLine=3
  Installed/DebianSongsLong.RendersSoundingAndBelowFullScale/05_ChordOfFMajor_mid=3
  EditorPages.NoTwoControlsOverlapAndEveryValueShowsItsName=3
  ImportPage.AGigaMergeFromThePageShowsTheMergedFile=3
  EditorPages.TheWavePageDrawsTheZonesSampleAndShowsItsStartEndAndLength=3
  CurveTableThreads.ReplacedCurveTablesAreNeverReadAfterTheyAreFreed=3
  QuendrixProgram.AProgramChangeTakesEffectForTheNotesRightAfterIt=3
  ValueDate.JoiningAndSplittingAgreeWithAnIndependentCalendarFrom100To9999=3
  QuendrixProgram.ASmallSongMatchesTheStoredRender=2
  QuendrixDemoRender.RendersTheDemoSongHeadless=2
  JackDeviceTest.AServerThatGoesAwayMakesTheDeviceLostAndLeavesTheList=2
  EditorPages.ASecondaryClickOnAPagesBackgroundOpensTheGlobalMenu=2
  Orders/TypedBTreeRandom.KeepsInvariantsThroughRandomInsertsAndRemovesWithDuplicates/4=2
  Orders/TypedBTreeRandom.KeepsInvariantsThroughRandomInsertsAndRemovesWithDuplicates/1=2
  PageJobs.RenderPathAllocatesNothing=2
  PluginOpenedTwice.ThreeProcessesOverOneSettingsFolderEachEndCleanly=2
  VoiceEnginePairs.GroupsReadingTheFramesWhereTheyLiePlayAsTheirWindows=2
  Orders/TypedBTreeRandom.KeepsInvariantsThroughRandomInsertsAndRemovesWithDuplicates/3=2
  VoiceEnginePairs.WideGroupsOfEightPlayAsGroupsOfFour=2
  QuendrixProgram.EveryChannelWithNotesSoundsWithAnInstrumentOfItsOwn=2
  ShippedBank.TheSamplesComeWithTheSoundFontsLicence=2
  QuendrixRewireProgram.RendersForTheMixerAndQuitsWhenItSaysSo=2
  ZoneParameterTable.EveryIndexKeepsItsNameLabelValuesDisplayAndParse=2
  EditorPages.TheQuickButtonOpensThePanelOfTheEightQuickControls=2
  EditorPages.TheKeyboardShowsTheKeyHeldWhileTheButtonIsDown=2
  QuendrixProgram.ARelativeOutputIsWrittenInTheFolderTheCommandRunsIn=2
  VsSpecialFixture.EveryKernelRendersAsRecorded=2
  Orders/TypedBTreeRandom.KeepsInvariantsThroughRandomInsertsAndRemovesWithDuplicates/2=2
  QuendrixPluginModule.TheShippedObjectsCarryNoTestCode=2
  ShippedBank.LoadedFromAnotherFolderItFindsEverySampleBesideIt=2
  EditorPages.TheTrackBallsSpiralLeavesOneBallWhenItEnds=2
  DriverEditor.ClickingALeafMakesTheFollowingListShowItsFolder=2
  EditorPlaces.EveryValueOfTheHeaderAndThePagesHasAControlBoundToIt=2
  EditorResources.TheQuickControlAssignmentMenuOffersEveryAssignableParameterInGroups=2
  EditorResources.EachPresetMenuListsTheFactoryPresetsAndOneAppliedChangesThePage=2
)

# The same, measured in the ThreadSanitizer build, whose concurrency tests
# cost in other proportions; it takes these instead.
set(BRISEL_THREAD_TEST_COSTS
  CurveTableThreads.ReplacedCurveTablesAreNeverReadAfterTheyAreFreed=17
  CmObject.ConcurrentReferenceCounting=6
  FRwLock.EveryReaderBlockedByAWriterGetsInAfterIt=6
  KeyMapThreads.RebuildWhileTheRenderSideLooksNotesUp=6
  KeyMapThreads.OnlyABoundedNumberOfReplacedMapsWaitWhileBlocksRender=5
  StreamingTest.WindowsReadInPlaceHoldWhatCopiedWindowsHold=4
  PageJobs.RenderPathAllocatesNothing=3
  PageJobs.RequestForAHundredPagesBecomesFourJobsForwardAndBackward=3
  TypedLockFreeQueue.PassesAMillionPointersBetweenTwoThreadsInOrder=3
  Dependencies.EveryDependentIsToldHoweverMany=2
  FRwLock.EveryWriterBlockedByAReaderGetsInAfterIt=2
  Forms/DamagedDatabase.ARescanRebuildsTheFileAndFillsItAgain/OneByteCutWhileOpen=2
  QuendrixRender.TheSineRendersTwoSecondsOfItsToneToAFloatWave=2
  CacheRSThreads.LookupsWhileWritersChangeTheCacheSeeOnlyTheirOwnData=1
  Forms/DamagedDatabase.ARescanRebuildsTheFileAndFillsItAgain/MiddlePageZeroedWhileClosed=1
  Forms/DamagedDatabase.ARescanRebuildsTheFileAndFillsItAgain/MiddlePageZeroedWhileOpen=1
  Forms/DamagedDatabase.ARescanRebuildsTheFileAndFillsItAgain/PageHeadersFlippedWhileClosed=1
  Forms/DamagedDatabase.ARescanRebuildsTheFileAndFillsItAgain/PageHeadersFlippedWhileOpen=1
  NetMessengerTest.IdleConnectionsHoldUpNoFrame=1
  PageJobs.CachedPageCopiesIntoAFloatBuffer=1
  ThreadDeathTest.WithoutRightsSchedulingFallsBackSilently=1
)

# Suites or tests that mostly wait (a JACK server's real time, a watchdog's
# timers; a tenth to a quarter of their time on a core): their groups take a
# "waits" slot in ctest's file of resources and no core, every other entry a
# whole core (cmake/Layers.cmake), so ctest runs them beside the groups that
# compute.
set(BRISEL_WAITING_TESTS
  QuendrixJackProgram
  JackServerLossLong
  JackDeviceTest
  JackDeviceAlone
  JackDeviceProbe
  JackMidi
  GroupWatchdog
)

# Suites of JACK clients, most on servers of their own. Those servers and
# clients run at real-time priority ahead of every other process, so two of
# them at once take each other's cycles: they run one at a time (the
# "jack_server" lock), and the player's live song never meets another.
set(BRISEL_JACK_SERVER_TESTS
  QuendrixJackProgram
  JackServerLossLong
  JackDeviceTest
  JackDeviceAlone
  JackDeviceProbe
  JackMidi
)
