// Reads Guitar Pro 4 files with TuxGuitar's own reader (the GP4 importer of
// its tuxguitar-gtp plugin, as the program opens a file) and prints, as one
// JSON document on standard output, what it made of each: the song's tempo,
// the track's strings and channel, and every measure with its time signature
// and beats (rests, note values, dots, and each note's string, fret, tie,
// accent and palm mute). tuxguitar.test.mjs runs it with Java's source
// launcher, the jars of Debian's tuxguitar package on the class path:
//
//   java -cp '/usr/share/tuxguitar/lib/*:/usr/share/tuxguitar/plugins/*' \
//       TuxGuitarRead.java song.gp4 ...
//
// A file the reader refuses prints its error in place of the song.
import java.io.ByteArrayInputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;

import org.herac.tuxguitar.io.base.TGSongReaderHandle;
import org.herac.tuxguitar.io.gtp.GP4InputStream;
import org.herac.tuxguitar.io.gtp.GTPSettings;
import org.herac.tuxguitar.song.factory.TGFactory;
import org.herac.tuxguitar.song.models.TGBeat;
import org.herac.tuxguitar.song.models.TGChannel;
import org.herac.tuxguitar.song.models.TGDuration;
import org.herac.tuxguitar.song.models.TGMeasure;
import org.herac.tuxguitar.song.models.TGNote;
import org.herac.tuxguitar.song.models.TGSong;
import org.herac.tuxguitar.song.models.TGString;
import org.herac.tuxguitar.song.models.TGTrack;
import org.herac.tuxguitar.song.models.TGVoice;

public class TuxGuitarRead {
    static String quoted(String text) {
        StringBuilder out = new StringBuilder("\"");
        for (char c : text.toCharArray()) {
            if (c == '"' || c == '\\') {
                out.append('\\').append(c);
            } else if (c < 0x20) {
                out.append(String.format("\\u%04x", (int) c));
            } else {
                out.append(c);
            }
        }
        return out.append('"').toString();
    }

    static String duration(TGDuration duration) {
        return "{\"value\": " + duration.getValue() + ", \"dotted\": " + duration.isDotted()
                + ", \"doubleDotted\": " + duration.isDoubleDotted()
                + ", \"tuplet\": " + !duration.getDivision().isEqual(
                        org.herac.tuxguitar.song.models.TGDivisionType.NORMAL)
                + ", \"time\": " + duration.getTime() + "}";
    }

    static String note(TGNote note) {
        return "{\"string\": " + note.getString() + ", \"fret\": " + note.getValue()
                + ", \"tied\": " + note.isTiedNote()
                + ", \"accent\": " + note.getEffect().isAccentuatedNote()
                + ", \"heavyAccent\": " + note.getEffect().isHeavyAccentuatedNote()
                + ", \"palmMute\": " + note.getEffect().isPalmMute()
                + ", \"otherEffects\": " + otherEffects(note) + "}";
    }

    // Any effect besides the accent and the palm mute, which our files never
    // write.
    static boolean otherEffects(TGNote note) {
        var effect = note.getEffect();
        return effect.isDeadNote() || effect.isVibrato() || effect.isBend() || effect.isTremoloBar()
                || effect.isTrill() || effect.isTremoloPicking() || effect.isHammer()
                || effect.isSlide() || effect.isGhostNote() || effect.isHarmonic()
                || effect.isGrace() || effect.isStaccato() || effect.isLetRing()
                || effect.isPopping() || effect.isSlapping() || effect.isTapping()
                || effect.isFadeIn();
    }

    static String beat(TGBeat beat) {
        TGVoice voice = beat.getVoice(0);
        List<String> notes = new ArrayList<>();
        for (TGNote note : voice.getNotes()) {
            notes.add(note(note));
        }
        // A voice with notes is played; without, it is a rest, unless it is
        // empty (a beat the file left blank).
        return "{\"start\": " + beat.getStart() + ", \"rest\": " + voice.isRestVoice()
                + ", \"empty\": " + voice.isEmpty() + ", \"duration\": "
                + duration(voice.getDuration()) + ", \"notes\": [" + String.join(", ", notes)
                + "]}";
    }

    static String measure(TGMeasure measure) {
        List<String> beats = new ArrayList<>();
        for (TGBeat beat : measure.getBeats()) {
            beats.add(beat(beat));
        }
        var signature = measure.getTimeSignature();
        return "{\"numerator\": " + signature.getNumerator() + ", \"denominator\": "
                + signature.getDenominator().getValue() + ", \"start\": " + measure.getStart()
                + ", \"length\": " + measure.getLength() + ", \"beats\": ["
                + String.join(", ", beats) + "]}";
    }

    static String song(TGSong song) {
        TGTrack track = song.getTrack(0);
        List<String> strings = new ArrayList<>();
        for (TGString string : track.getStrings()) {
            strings.add(String.valueOf(string.getValue()));
        }
        List<String> measures = new ArrayList<>();
        for (Iterator<TGMeasure> it = track.getMeasures(); it.hasNext();) {
            measures.add(measure(it.next()));
        }
        TGChannel channel = null;
        for (Iterator<TGChannel> it = song.getChannels(); it.hasNext();) {
            TGChannel candidate = it.next();
            if (candidate.getChannelId() == track.getChannelId()) {
                channel = candidate;
            }
        }
        return "{\"tracks\": " + song.countTracks() + ", \"trackName\": " + quoted(track.getName())
                + ", \"tempo\": " + song.getMeasureHeader(0).getTempo().getValue()
                + ", \"strings\": [" + String.join(", ", strings) + "], \"program\": "
                + (channel == null ? -1 : channel.getProgram()) + ", \"measures\": ["
                + String.join(", ", measures) + "]}";
    }

    public static void main(String[] args) throws Exception {
        List<String> files = new ArrayList<>();
        for (String path : args) {
            String read;
            try {
                GTPSettings settings = new GTPSettings();
                settings.setCharset("Cp1251");
                TGSongReaderHandle handle = new TGSongReaderHandle();
                handle.setFactory(new TGFactory());
                handle.setInputStream(new ByteArrayInputStream(Files.readAllBytes(Path.of(path))));
                new GP4InputStream(settings).read(handle);
                read = "\"song\": " + song(handle.getSong());
            } catch (Exception error) {
                read = "\"error\": " + quoted(String.valueOf(error));
            }
            files.add("{\"path\": " + quoted(path) + ", " + read + "}");
        }
        System.out.println("[" + String.join(",\n", files) + "]");
    }
}
