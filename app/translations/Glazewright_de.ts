<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>InputFeedback</name>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>Only Latin-1 characters can be stored here</source>
        <translation>Hier können nur Latin-1-Zeichen gespeichert werden</translation>
    </message>
    <message>
        <source>Not a number; a number from %1</source>
        <translation>Keine Zahl; erlaubt ist eine Zahl von %1</translation>
    </message>
    <message>
        <source>Not a number</source>
        <translation>Keine Zahl</translation>
    </message>
</context>
<context>
    <name>FileProgress</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>DocumentActions</name>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Rückgängig: %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Wiederholen: %1</translation>
    </message>
</context>
<context>
    <name>GraphDock</name>
    <message>
        <source>Arrange graph</source>
        <translation>Graph anordnen</translation>
    </message>
    <message>
        <source>Lay the graph (or the selected elements) out in layers, from the sources on the left to the shader on the right</source>
        <translation>Den Graphen (oder die gewählten Elemente) in Schichten anordnen, von den Quellen links bis zum Shader rechts</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Export graph...</source>
        <translation>Graph exportieren...</translation>
    </message>
    <message>
        <source>Shader graph</source>
        <translation>Shader-Graph</translation>
    </message>
    <message>
        <source>Move &apos;%1&apos;</source>
        <translation>&apos;%1&apos; verschieben</translation>
    </message>
    <message>
        <source>Connect &apos;%1&apos;</source>
        <translation>&apos;%1&apos; verbinden</translation>
    </message>
    <message>
        <source>Disconnect &apos;%1&apos;</source>
        <translation>&apos;%1&apos; trennen</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Show in tree</source>
        <translation>Im Baum zeigen</translation>
    </message>
    <message>
        <source>The shader&apos;s output node cannot be deleted.</source>
        <translation>Der Ausgabeknoten des Shaders kann nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has no token that an input could name.</source>
        <translation>&apos;%1&apos; hat kein Token, das ein Eingang nennen könnte.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; gives no texture coordinates, which &apos;%2&apos; takes.</source>
        <translation>&apos;%1&apos; liefert keine Texturkoordinaten, die &apos;%2&apos; aber erwartet.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; gives no colour, which &apos;%2&apos; takes.</source>
        <translation>&apos;%1&apos; liefert keine Farbe, die &apos;%2&apos; aber erwartet.</translation>
    </message>
    <message>
        <source>Linking &apos;%1&apos; to &apos;%2&apos; would make a cycle: &apos;%1&apos; already takes its value from that node.</source>
        <translation>&apos;%1&apos; mit &apos;%2&apos; zu verbinden ergäbe einen Kreis: &apos;%1&apos; bezieht seinen Wert schon von diesem Knoten.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; shares its token with another element, so &apos;%2&apos; could not tell them apart.</source>
        <translation>&apos;%1&apos; teilt sein Token mit einem anderen Element, daher könnte &apos;%2&apos; sie nicht unterscheiden.</translation>
    </message>
    <message>
        <source>Node previews</source>
        <translation>Knotenvorschau</translation>
    </message>
    <message>
        <source>Show below each node what it gives, as the preview draws it</source>
        <translation>Unter jedem Knoten zeigen, was er liefert, so wie die Vorschau es zeichnet</translation>
    </message>
</context>
<context>
    <name>GraphScene</name>
    <message>
        <source>Another element carries the same token %1.</source>
        <translation>Ein anderes Element trägt dasselbe Token %1.</translation>
    </message>
    <message>
        <source>More than one element carries the token %1.</source>
        <translation>Mehr als ein Element trägt das Token %1.</translation>
    </message>
    <message>
        <source>No element carries the token %1.</source>
        <translation>Kein Element trägt das Token %1.</translation>
    </message>
    <message>
        <source>The picture could not be drawn.</source>
        <translation>Das Bild konnte nicht gezeichnet werden.</translation>
    </message>
    <message>
        <source>Unknown picture type &quot;%1&quot;: use .svg or .png.</source>
        <translation>Unbekannte Bildart &quot;%1&quot;: bitte .svg oder .png verwenden.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Export graph</source>
        <translation>Graph exportieren</translation>
    </message>
    <message>
        <source>SVG pictures (*.svg);;PNG pictures (*.png);;Graphviz text (*.dot)</source>
        <translation>SVG-Bilder (*.svg);;PNG-Bilder (*.png);;Graphviz-Text (*.dot)</translation>
    </message>
    <message>
        <source>The graph could not be exported: %1</source>
        <translation>Der Graph konnte nicht exportiert werden: %1</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>Suchen...</translation>
    </message>
    <message>
        <source>Expand all</source>
        <translation>Alle aufklappen</translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation>Alle zuklappen</translation>
    </message>
    <message>
        <source>Copy value</source>
        <translation>Wert kopieren</translation>
    </message>
    <message>
        <source>Copy label</source>
        <translation>Bezeichnung kopieren</translation>
    </message>
    <message>
        <source>Copy path</source>
        <translation>Pfad kopieren</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Revert to the saved file and lose your changes?</source>
        <translation>Zur gespeicherten Datei zurückkehren und Ihre Änderungen verwerfen?</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>%1 no longer exists and was removed from the recent files.</source>
        <translation>%1 ist nicht mehr vorhanden und wurde aus den zuletzt geöffneten Dateien entfernt.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ist bereits vorhanden.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>About Glazewright</source>
        <translation>Über Glazewright</translation>
    </message>
    <message>
        <source>About Glazewright...</source>
        <translation>Über Glazewright...</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>%1 wird geöffnet...</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>%1 wird gespeichert...</translation>
    </message>
    <message>
        <source>The open was cancelled.</source>
        <translation>Das Öffnen wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The save was cancelled.</source>
        <translation>Das Speichern wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Error reading file</source>
        <translation>Fehler beim Lesen der Datei</translation>
    </message>
    <message>
        <source>Error writing to file. This might be due to write-protection or another application having it open.</source>
        <translation>Fehler beim Schreiben der Datei. Dies könnte daran liegen, dass die Datei schreibgeschützt oder bereits in einer anderen Anwendung geöffnet ist.</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>%1 changed on disk since it was read.</source>
        <translation>%1 wurde seit dem Lesen auf der Platte geändert.</translation>
    </message>
    <message>
        <source>Save over it, losing the other program&apos;s changes?</source>
        <translation>Darüber speichern und die Änderungen des anderen Programms verwerfen?</translation>
    </message>
    <message>
        <source>%1 was removed or renamed on disk.</source>
        <translation>%1 wurde auf der Platte gelöscht oder umbenannt.</translation>
    </message>
    <message>
        <source>%1 changed on disk and was reloaded.</source>
        <translation>%1 wurde auf der Platte geändert und neu geladen.</translation>
    </message>
    <message>
        <source>File Changed on Disk</source>
        <translation>Datei auf der Platte geändert</translation>
    </message>
    <message>
        <source>%1 changed on disk.</source>
        <translation>%1 wurde auf der Platte geändert.</translation>
    </message>
    <message>
        <source>Reload it and lose your unsaved changes, or keep yours?</source>
        <translation>Neu laden und Ihre ungesicherten Änderungen verwerfen, oder Ihre behalten?</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Neu laden</translation>
    </message>
    <message>
        <source>Keep mine</source>
        <translation>Meine behalten</translation>
    </message>
    <message>
        <source>Recover Unsaved Changes</source>
        <translation>Ungesicherte Änderungen wiederherstellen</translation>
    </message>
    <message>
        <source>Glazewright did not close properly. Your unsaved changes to %1 were kept.</source>
        <translation>Glazewright wurde nicht ordnungsgemäß beendet. Ihre ungesicherten Änderungen an %1 wurden aufbewahrt.</translation>
    </message>
    <message>
        <source>Kept %1: %2</source>
        <translation>Aufbewahrt %1: %2</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Exit without saving your changes?</source>
        <translation>Die Anwendung verlassen ohne zu speichern?</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Goto next &apos;ImageFilePath&apos;</source>
        <translation>Gehe zum nächsten &apos;ImageFilePath&apos;&apos;</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Open file without saving your changes?</source>
        <translation>Datei öffnen ohne zu speichern?</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Kelmora XMAT files (*._xmat)</source>
        <translation>Kelmora XMAT-Dateien (*._xmat)</translation>
    </message>
    <message>
        <source>Kelmora material files (*._xmat)</source>
        <translation>Kelmora-Materialdateien (*._xmat)</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Speichern unter...</translation>
    </message>
    <message>
        <source>Export as JSON...</source>
        <translation>Als JSON exportieren...</translation>
    </message>
    <message>
        <source>Select JSON file to export to</source>
        <translation>Wählen Sie die JSON-Datei für den Export aus</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>JSON-Dateien (*.json)</translation>
    </message>
    <message>
        <source>Select Kelmora material file to open</source>
        <translation>Wählen Sie die zu öffnende Kelmora-Materialdatei aus</translation>
    </message>
    <message>
        <source>Select Kelmora material file to save</source>
        <translation>Wählen Sie die zu speichernde Kelmora Material-Datei</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;/p&gt;&lt;b&gt;Glazewright Varor (rev. 1)&lt;/b&gt; (March 26th 2011)&lt;div style=&quot;text-indent:16px;&quot;&gt;Written by the Glazewright developers, for everyone who shapes the look of Kelmora.&lt;/div&gt;&lt;p&gt;Support: see the &lt;a href=&quot;README.md&quot;&gt;README&lt;/a&gt; that comes with the program.&lt;/p&gt;&lt;p&gt;Thanks to everyone who tried the editor on their materials and told us what went wrong.&lt;/p&gt;&lt;p&gt;&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;/p&gt;&lt;b&gt;Glazewright Varor (rev. 1)&lt;/b&gt; (26. März 2011)&lt;div style=&quot;text-indent:16px;&quot;&gt;Geschrieben von den Glazewright-Entwicklern für alle, die das Aussehen von Kelmora gestalten.&lt;/div&gt;&lt;p&gt;Hilfe: siehe die &lt;a href=&quot;README.md&quot;&gt;README&lt;/a&gt;, die dem Programm beiliegt.&lt;/p&gt;&lt;p&gt;Danke an alle, die den Editor an ihren Materialien ausprobiert und uns gesagt haben, was schiefging.&lt;/p&gt;&lt;p&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>New...</source>
        <translation>Neu...</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>Start a new material without saving your changes?</source>
        <translation>Ein neues Material beginnen, ohne die Änderungen zu speichern?</translation>
    </message>
    <message>
        <source>New material</source>
        <translation>Neues Material</translation>
    </message>
    <message>
        <source>Shader of the new material:</source>
        <translation>Shader des neuen Materials:</translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <translation>%1 - %2</translation>
    </message>
    <message>
        <source>%1 (generic)</source>
        <translation>%1 (allgemein)</translation>
    </message>
    <message>
        <source>Inspector</source>
        <translation>Inspektor</translation>
    </message>
</context>
<context>
    <name>QApplication</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mitteilung</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
</context>
<context>
    <name>QtTreePropertyBrowser</name>
    <message>
        <source>Property</source>
        <translation>Eigenschaft</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Opening every row (Escape in the tree stops)</source>
        <translation>Alle Zeilen werden aufgeklappt (Escape im Baum hält an)</translation>
    </message>
    <message>
        <source>Closing every row (Escape in the tree stops)</source>
        <translation>Alle Zeilen werden zugeklappt (Escape im Baum hält an)</translation>
    </message>
</context>
<context>
    <name>MaterialDocument</name>
    <message>
        <source>Change &apos;%1&apos;</source>
        <translation>Änderung &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Abgebrochen.</translation>
    </message>
</context>
<context>
    <name>PropertyFindBar</name>
    <message>
        <source>No matches</source>
        <translation>Keine Treffer</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Find in labels, values and hints</source>
        <translation>In Bezeichnungen, Werten und Hinweisen suchen</translation>
    </message>
    <message>
        <source>Previous match (Shift+Enter)</source>
        <translation>Vorheriger Treffer (Umschalt+Eingabe)</translation>
    </message>
    <message>
        <source>Next match (Enter)</source>
        <translation>Nächster Treffer (Eingabe)</translation>
    </message>
    <message>
        <source>Close the find bar (Escape)</source>
        <translation>Suchleiste schließen (Esc)</translation>
    </message>
    <message>
        <source>Searching...</source>
        <translation>Suche läuft...</translation>
    </message>
</context>
<context>
    <name>PropertyRowTexts</name>
    <message>
        <source>%1-bit signed, %2 to %3</source>
        <translation>%1 Bit mit Vorzeichen, %2 bis %3</translation>
    </message>
    <message>
        <source>%1-bit unsigned, %2 to %3</source>
        <translation>%1 Bit ohne Vorzeichen, %2 bis %3</translation>
    </message>
    <message>
        <source>Whole number, %1 to %2</source>
        <translation>Ganze Zahl, %1 bis %2</translation>
    </message>
    <message>
        <source>Enumeration</source>
        <translation>Aufzählung</translation>
    </message>
    <message>
        <source>32-bit floating point</source>
        <translation>32-Bit-Gleitkommazahl</translation>
    </message>
    <message>
        <source>True or False</source>
        <translation>Wahr oder Falsch</translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation>Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>GUID</source>
        <translation>GUID</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message numerus="yes">
        <source>%n items</source>
        <translation>
            <numerusform>%n Eintrag</numerusform>
            <numerusform>%n Einträge</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ShapeActions</name>
    <message>
        <source>Add element...</source>
        <translation>Element hinzufügen...</translation>
    </message>
    <message>
        <source>Add property...</source>
        <translation>Eigenschaft hinzufügen...</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>This material has no element list.</source>
        <translation>Dieses Material hat keine Elementliste.</translation>
    </message>
    <message>
        <source>Choose an element or a property first.</source>
        <translation>Bitte zuerst ein Element oder eine Eigenschaft wählen.</translation>
    </message>
    <message>
        <source>Only an element or a property object takes properties.</source>
        <translation>Nur ein Element oder ein Eigenschaftsobjekt nimmt Eigenschaften auf.</translation>
    </message>
    <message>
        <source>The object has every property its template offers.</source>
        <translation>Das Objekt hat schon alle Eigenschaften seiner Vorlage.</translation>
    </message>
    <message>
        <source>Add property</source>
        <translation>Eigenschaft hinzufügen</translation>
    </message>
    <message>
        <source>Property:</source>
        <translation>Eigenschaft:</translation>
    </message>
    <message>
        <source>Choose what to duplicate first.</source>
        <translation>Bitte zuerst wählen, was dupliziert werden soll.</translation>
    </message>
    <message>
        <source>Choose what to delete first.</source>
        <translation>Bitte zuerst wählen, was gelöscht werden soll.</translation>
    </message>
    <message>
        <source>Only shader elements are copied as elements.</source>
        <translation>Nur Shader-Elemente werden als Elemente kopiert.</translation>
    </message>
    <message>
        <source>Copied &apos;%1&apos;.</source>
        <translation>&apos;%1&apos; kopiert.</translation>
    </message>
    <message>
        <source>Copied %1 elements.</source>
        <translation>%1 Elemente kopiert.</translation>
    </message>
    <message>
        <source>Only shader elements can be cut.</source>
        <translation>Nur Shader-Elemente können ausgeschnitten werden.</translation>
    </message>
    <message>
        <source>Choose what to move first.</source>
        <translation>Bitte zuerst wählen, was verschoben werden soll.</translation>
    </message>
    <message>
        <source>Save as Template...</source>
        <translation>Als Vorlage speichern...</translation>
    </message>
    <message>
        <source>Templates...</source>
        <translation>Vorlagen...</translation>
    </message>
    <message>
        <source>There is no element template named &apos;%1&apos;.</source>
        <translation>Es gibt keine Elementvorlage namens &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>%1 (%2) = %3, in %4 of %5 objects</source>
        <translation>%1 (%2) = %3, in %4 von %5 Objekten</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not offered here.</source>
        <translation>&apos;%1&apos; wird hier nicht angeboten.</translation>
    </message>
    <message>
        <source>Choose one shader element first.</source>
        <translation>Wählen Sie zuerst ein Shader-Element.</translation>
    </message>
    <message>
        <source>Only an element of the material&apos;s own list is kept as a template.</source>
        <translation>Nur ein Element aus der eigenen Liste des Materials wird als Vorlage gespeichert.</translation>
    </message>
    <message>
        <source>Saved the template &apos;%1&apos;.</source>
        <translation>Vorlage &apos;%1&apos; gespeichert.</translation>
    </message>
    <message>
        <source>Save as Template</source>
        <translation>Als Vorlage speichern</translation>
    </message>
    <message>
        <source>Name of the template:</source>
        <translation>Name der Vorlage:</translation>
    </message>
    <message>
        <source>There is a template named &apos;%1&apos; already.
Do you want to replace it?</source>
        <translation>Es gibt bereits eine Vorlage namens &apos;%1&apos;.
Möchten Sie sie ersetzen?</translation>
    </message>
    <message>
        <source>Add item</source>
        <translation>Eintrag hinzufügen</translation>
    </message>
    <message>
        <source>Choose a colour-scale item first.</source>
        <translation>Erst einen Eintrag der Farbskala wählen.</translation>
    </message>
</context>
<context>
    <name>MaterialShape</name>
    <message>
        <source>Arrange</source>
        <translation>Anordnen</translation>
    </message>
    <message>
        <source>Arrange %1 elements</source>
        <translation>%1 Elemente anordnen</translation>
    </message>
    <message>
        <source>This material has no element list.</source>
        <translation>Dieses Material hat keine Elementliste.</translation>
    </message>
    <message>
        <source>item %1</source>
        <translation>Eintrag %1</translation>
    </message>
    <message>
        <source>There is no template for this element.</source>
        <translation>Für dieses Element gibt es keine Vorlage.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no shader element.</source>
        <translation>&apos;%1&apos; ist kein Shader-Element.</translation>
    </message>
    <message>
        <source>Add &apos;%1&apos;</source>
        <translation>&apos;%1&apos; hinzufügen</translation>
    </message>
    <message>
        <source>No element is selected.</source>
        <translation>Kein Element ist gewählt.</translation>
    </message>
    <message>
        <source>Delete &apos;%1&apos;</source>
        <translation>&apos;%1&apos; löschen</translation>
    </message>
    <message>
        <source>Delete %1 elements</source>
        <translation>%1 Elemente löschen</translation>
    </message>
    <message>
        <source>Duplicate &apos;%1&apos;</source>
        <translation>&apos;%1&apos; duplizieren</translation>
    </message>
    <message>
        <source>Duplicate %1 elements</source>
        <translation>%1 Elemente duplizieren</translation>
    </message>
    <message>
        <source>The clipboard holds no elements: %1</source>
        <translation>Die Zwischenablage enthält keine Elemente: %1</translation>
    </message>
    <message>
        <source>Paste &apos;%1&apos;</source>
        <translation>&apos;%1&apos; einfügen</translation>
    </message>
    <message>
        <source>Paste %1 elements</source>
        <translation>%1 Elemente einfügen</translation>
    </message>
    <message>
        <source>Only a property list takes properties.</source>
        <translation>Nur eine Eigenschaftsliste nimmt Eigenschaften auf.</translation>
    </message>
    <message>
        <source>The object has a property &apos;%1&apos; already.</source>
        <translation>Das Objekt hat bereits eine Eigenschaft &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Add property &apos;%1&apos;</source>
        <translation>Eigenschaft &apos;%1&apos; hinzufügen</translation>
    </message>
    <message>
        <source>Nothing to delete here.</source>
        <translation>Hier gibt es nichts zu löschen.</translation>
    </message>
    <message>
        <source>Delete property &apos;%1&apos;</source>
        <translation>Eigenschaft &apos;%1&apos; löschen</translation>
    </message>
    <message>
        <source>Delete %1</source>
        <translation>%1 löschen</translation>
    </message>
    <message>
        <source>Nothing to duplicate here.</source>
        <translation>Hier gibt es nichts zu duplizieren.</translation>
    </message>
    <message>
        <source>An object holds each property once; add another with Add property.</source>
        <translation>Ein Objekt enthält jede Eigenschaft nur einmal; weitere mit Eigenschaft hinzufügen.</translation>
    </message>
    <message>
        <source>Duplicate %1</source>
        <translation>%1 duplizieren</translation>
    </message>
    <message>
        <source>The entry is first already.</source>
        <translation>Der Eintrag steht bereits an erster Stelle.</translation>
    </message>
    <message>
        <source>The entry is last already.</source>
        <translation>Der Eintrag steht bereits an letzter Stelle.</translation>
    </message>
    <message>
        <source>Move &apos;%1&apos; up</source>
        <translation>&apos;%1&apos; nach oben</translation>
    </message>
    <message>
        <source>Move &apos;%1&apos; down</source>
        <translation>&apos;%1&apos; nach unten</translation>
    </message>
    <message>
        <source>There is no such element.</source>
        <translation>Dieses Element gibt es nicht.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; takes texture coordinates, and &apos;%2&apos; is a colour source.</source>
        <translation>&apos;%1&apos; nimmt Texturkoordinaten, &apos;%2&apos; ist aber eine Farbquelle.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; takes a colour, and &apos;%2&apos; gives texture coordinates.</source>
        <translation>&apos;%1&apos; nimmt eine Farbe, &apos;%2&apos; liefert aber Texturkoordinaten.</translation>
    </message>
    <message>
        <source>Connect &apos;%1&apos;</source>
        <translation>&apos;%1&apos; verbinden</translation>
    </message>
    <message>
        <source>Disconnect &apos;%1&apos;</source>
        <translation>&apos;%1&apos; trennen</translation>
    </message>
    <message>
        <source>Only a colour scale takes items.</source>
        <translation>Nur eine Farbskala nimmt Einträge auf.</translation>
    </message>
    <message>
        <source>Choose a colour-scale item first.</source>
        <translation>Erst einen Eintrag der Farbskala wählen.</translation>
    </message>
    <message>
        <source>Add item %1</source>
        <translation>Eintrag %1 hinzufügen</translation>
    </message>
</context>
<context>
    <name>TemplateLibrary</name>
    <message>
        <source>Unknown kind of material &apos;%1&apos; (known: %2).</source>
        <translation>Unbekannte Materialart &apos;%1&apos; (bekannt: %2).</translation>
    </message>
    <message>
        <source>There is no template for &apos;%1&apos;.</source>
        <translation>Für &apos;%1&apos; gibt es keine Vorlage.</translation>
    </message>
</context>
<context>
    <name>ElementClassChooser</name>
    <message>
        <source>Search element classes</source>
        <translation>Elementklassen suchen</translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <translation>%1 - %2</translation>
    </message>
    <message>
        <source>%1 (generic)</source>
        <translation>%1 (allgemein)</translation>
    </message>
</context>
<context>
    <name>PreviewDock</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Sphere</source>
        <translation>Kugel</translation>
    </message>
    <message>
        <source>Plane</source>
        <translation>Ebene</translation>
    </message>
    <message>
        <source>Cube</source>
        <translation>Würfel</translation>
    </message>
    <message>
        <source>The mesh the material is shown on</source>
        <translation>Das Modell, auf dem das Material gezeigt wird</translation>
    </message>
    <message>
        <source>No OpenGL or Vulkan context can be had here, so the material cannot be drawn.
%1</source>
        <translation>Hier ist kein OpenGL- oder Vulkan-Kontext zu bekommen, daher kann das Material nicht gezeichnet werden.
%1</translation>
    </message>
</context>
<context>
    <name>assets</name>
    <message>
        <source>empty path</source>
        <translation>leerer Pfad</translation>
    </message>
    <message>
        <source>absolute path</source>
        <translation>absoluter Pfad</translation>
    </message>
    <message>
        <source>path with a drive letter</source>
        <translation>Pfad mit Laufwerksbuchstaben</translation>
    </message>
    <message>
        <source>path leads out of its folder (&quot;..&quot;)</source>
        <translation>Pfad führt aus seinem Ordner hinaus („..“)</translation>
    </message>
    <message>
        <source>path or name too long</source>
        <translation>Pfad oder Name zu lang</translation>
    </message>
    <message>
        <source>path with a NUL character</source>
        <translation>Pfad mit NUL-Zeichen</translation>
    </message>
    <message>
        <source>%1: data folder not found</source>
        <translation>%1: Datenordner nicht gefunden</translation>
    </message>
    <message>
        <source>%1: data folder cannot be read</source>
        <translation>%1: Datenordner kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1: more than %2 files; the rest are not looked at</source>
        <translation>%1: mehr als %2 Dateien; der Rest wird nicht angesehen</translation>
    </message>
    <message>
        <source>no data folder is set</source>
        <translation>kein Datenordner eingestellt</translation>
    </message>
    <message>
        <source>not in the data folders</source>
        <translation>nicht in den Datenordnern</translation>
    </message>
    <message>
        <source>in none of the data folders</source>
        <translation>in keinem der Datenordner</translation>
    </message>
    <message>
        <source>not a DDS file</source>
        <translation>keine DDS-Datei</translation>
    </message>
    <message>
        <source>DDS header cut short</source>
        <translation>DDS-Kopf abgeschnitten</translation>
    </message>
    <message>
        <source>damaged DDS header</source>
        <translation>beschädigter DDS-Kopf</translation>
    </message>
    <message>
        <source>DDS image without pixels</source>
        <translation>DDS-Bild ohne Pixel</translation>
    </message>
    <message>
        <source>image too large (%1 × %2; at most %3 × %3)</source>
        <translation>Bild zu groß (%1 × %2; höchstens %3 × %3)</translation>
    </message>
    <message>
        <source>volume textures are not shown</source>
        <translation>Volumentexturen werden nicht gezeigt</translation>
    </message>
    <message>
        <source>DDS pixel format not read: %1</source>
        <translation>DDS-Pixelformat wird nicht gelesen: %1</translation>
    </message>
    <message>
        <source>DDS pixel format not read: DXGI format %1</source>
        <translation>DDS-Pixelformat wird nicht gelesen: DXGI-Format %1</translation>
    </message>
    <message>
        <source>DDS pixel format not read</source>
        <translation>DDS-Pixelformat wird nicht gelesen</translation>
    </message>
    <message>
        <source>DDS file cut short</source>
        <translation>DDS-Datei abgeschnitten</translation>
    </message>
    <message>
        <source>not enough memory for the image</source>
        <translation>nicht genug Speicher für das Bild</translation>
    </message>
</context>
<context>
    <name>checks</name>
    <message>
        <source>Value %1 is outside %2 (0 to %3)</source>
        <translation>Wert %1 liegt außerhalb von %2 (0 bis %3)</translation>
    </message>
    <message>
        <source>Texture path not followed: &quot;%1&quot; (%2)</source>
        <translation>Texturpfad wird nicht verfolgt: „%1“ (%2)</translation>
    </message>
    <message>
        <source>Material not found: %1</source>
        <translation>Material nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Texture not found: %1</source>
        <translation>Textur nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Input %1 of %2 names no element (%3)</source>
        <translation>Eingang %1 von %2 nennt kein Element (%3)</translation>
    </message>
    <message>
        <source>Input %1 of %2 is not connected</source>
        <translation>Eingang %1 von %2 ist nicht verbunden</translation>
    </message>
    <message>
        <source>Element %1 is used by nothing</source>
        <translation>Element %1 wird von nichts verwendet</translation>
    </message>
    <message>
        <source>Element %1 has the same token as %2 (%3)</source>
        <translation>Element %1 hat dasselbe Token wie %2 (%3)</translation>
    </message>
    <message>
        <source>Class %1 is not known; its bytes are kept as they are</source>
        <translation>Klasse %1 ist unbekannt; ihre Bytes bleiben, wie sie sind</translation>
    </message>
    <message>
        <source>%1 bytes after the end of the material are not part of it and are not saved</source>
        <translation>%1 Bytes nach dem Ende des Materials gehören nicht dazu und werden nicht gespeichert</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Give a fresh token</source>
        <translation>Neues Token vergeben</translation>
    </message>
    <message>
        <source>Use &quot;%1&quot;</source>
        <translation>„%1“ verwenden</translation>
    </message>
</context>
<context>
    <name>DataFoldersDialog</name>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
    <message>
        <source>Game folder</source>
        <translation>Spielordner</translation>
    </message>
    <message>
        <source>Textures are looked up in its data/common folder; file dialogs start in data/common/materials.</source>
        <translation>Texturen werden in seinem Ordner data/common gesucht; Dateidialoge beginnen in data/common/materials.</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Hinzufügen...</translation>
    </message>
    <message>
        <source>Extra data folders (searched first, in this order)</source>
        <translation>Weitere Datenordner (zuerst durchsucht, in dieser Reihenfolge)</translation>
    </message>
    <message>
        <source>Extra data folder</source>
        <translation>Weiterer Datenordner</translation>
    </message>
    <message>
        <source>Your templates</source>
        <translation>Ihre Vorlagen</translation>
    </message>
    <message>
        <source>Template folder</source>
        <translation>Vorlagenordner</translation>
    </message>
</context>
<context>
    <name>IssuesDock</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Fix: %1</source>
        <translation>Beheben: %1</translation>
    </message>
    <message>
        <source>Fix</source>
        <translation>Beheben</translation>
    </message>
    <message>
        <source>Issues</source>
        <translation>Probleme</translation>
    </message>
    <message>
        <source>Severity</source>
        <translation>Schwere</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>Zeile</translation>
    </message>
</context>
<context>
    <name>TextureDock</name>
    <message>
        <source>%1 × %2, %3</source>
        <translation>%1 × %2, %3</translation>
    </message>
    <message>
        <source>, 1 mip level</source>
        <translation>, 1 Mip-Stufe</translation>
    </message>
    <message>
        <source>, %1 mip levels</source>
        <translation>, %1 Mip-Stufen</translation>
    </message>
    <message>
        <source>No texture: make a sampler or its path row current.</source>
        <translation>Keine Textur: Wählen Sie einen Sampler oder seine Pfadzeile.</translation>
    </message>
    <message>
        <source>Texture not found</source>
        <translation>Textur nicht gefunden</translation>
    </message>
    <message>
        <source>%1
%2</source>
        <translation>%1
%2</translation>
    </message>
    <message>
        <source>Reading...</source>
        <translation>Wird gelesen...</translation>
    </message>
    <message>
        <source>Cannot show this image: %1</source>
        <translation>Dieses Bild kann nicht gezeigt werden: %1</translation>
    </message>
    <message>
        <source>%1
%2
%3</source>
        <translation>%1
%2
%3</translation>
    </message>
    <message>
        <source>Texture</source>
        <translation>Textur</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
</context>
<context>
    <name>TextureRowTexts</name>
    <message>
        <source>%1 (Texture not found)</source>
        <translation>%1 (Textur nicht gefunden)</translation>
    </message>
    <message>
        <source>Texture not found</source>
        <translation>Textur nicht gefunden</translation>
    </message>
    <message>
        <source>Texture: %1</source>
        <translation>Textur: %1</translation>
    </message>
</context>
<context>
    <name>AssetsTool</name>
    <message>
        <source>Choose a texture file from the data folders</source>
        <translation>Eine Texturdatei aus den Datenordnern wählen</translation>
    </message>
    <message>
        <source>1 error</source>
        <translation>1 Fehler</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>%1 Fehler</translation>
    </message>
    <message>
        <source>1 warning</source>
        <translation>1 Warnung</translation>
    </message>
    <message>
        <source>%1 warnings</source>
        <translation>%1 Warnungen</translation>
    </message>
    <message>
        <source>1 note</source>
        <translation>1 Hinweis</translation>
    </message>
    <message>
        <source>%1 notes</source>
        <translation>%1 Hinweise</translation>
    </message>
    <message>
        <source>Texture not found: %1 (%2)</source>
        <translation>Textur nicht gefunden: %1 (%2)</translation>
    </message>
    <message>
        <source>Choose texture</source>
        <translation>Textur wählen</translation>
    </message>
    <message>
        <source>Images (%1);;All files (*)</source>
        <translation>Bilder (%1);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>%1 lies outside the data folders; a material cannot name it.</source>
        <translation>%1 liegt außerhalb der Datenordner; ein Material kann sie nicht nennen.</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Einstellungen...</translation>
    </message>
</context>
<context>
    <name>MaterialsDock</name>
    <message>
        <source>Materials</source>
        <translation>Materialien</translation>
    </message>
    <message>
        <source>Filter by name</source>
        <translation>Nach Namen filtern</translation>
    </message>
</context>
<context>
    <name>QuickOpenDialog</name>
    <message>
        <source>Quick Open</source>
        <translation>Schnell öffnen</translation>
    </message>
    <message>
        <source>Part of a material&apos;s name</source>
        <translation>Teil eines Materialnamens</translation>
    </message>
</context>
<context>
    <name>FolderSearchDock</name>
    <message>
        <source>Replace in Folder</source>
        <translation>Im Ordner ersetzen</translation>
    </message>
    <message>
        <source>Find in Folder</source>
        <translation>Im Ordner suchen</translation>
    </message>
    <message>
        <source>Path pattern:</source>
        <translation>Pfadmuster:</translation>
    </message>
    <message>
        <source>Class:</source>
        <translation>Klasse:</translation>
    </message>
    <message>
        <source>Value pattern:</source>
        <translation>Wertmuster:</translation>
    </message>
    <message>
        <source>Feeds input:</source>
        <translation>Speist Eingang:</translation>
    </message>
    <message>
        <source>Replace:</source>
        <translation>Ersetzen:</translation>
    </message>
    <message>
        <source>**/ImageFilePath</source>
        <translation>**/ImageFilePath</translation>
    </message>
    <message>
        <source>any class</source>
        <translation>jede Klasse</translation>
    </message>
    <message>
        <source>regular expression</source>
        <translation>regulärer Ausdruck</translation>
    </message>
    <message>
        <source>ColorSrcDiffuse</source>
        <translation>ColorSrcDiffuse</translation>
    </message>
    <message>
        <source>through other elements</source>
        <translation>auch über andere Elemente</translation>
    </message>
    <message>
        <source>from</source>
        <translation>von</translation>
    </message>
    <message>
        <source>to</source>
        <translation>nach</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Regulärer Ausdruck</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Not searched: %1</source>
        <translation>Nicht gesucht: %1</translation>
    </message>
    <message numerus="yes">
        <source>Searching %n files...</source>
        <translation>
            <numerusform>Durchsuche %n Datei...</numerusform>
            <numerusform>Durchsuche %n Dateien...</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 changes in %2 files</source>
        <translation>%1 Änderungen in %2 Dateien</translation>
    </message>
    <message>
        <source>%1 rows found in %2 files</source>
        <translation>%1 Zeilen in %2 Dateien gefunden</translation>
    </message>
    <message>
        <source>; %1 files searched, %2 could not be read or refused the change</source>
        <translation>; %1 Dateien durchsucht, %2 nicht lesbar oder Änderung abgelehnt</translation>
    </message>
    <message>
        <source>Cancelled: </source>
        <translation>Abgebrochen: </translation>
    </message>
    <message>
        <source>Apply Recipe</source>
        <translation>Rezept anwenden</translation>
    </message>
    <message>
        <source>Recipe:</source>
        <translation>Rezept:</translation>
    </message>
    <message>
        <source>Only the open material</source>
        <translation>Nur das geöffnete Material</translation>
    </message>
    <message>
        <source>Not applied: no material is open</source>
        <translation>Nicht angewendet: kein Material ist geöffnet</translation>
    </message>
</context>
<context>
    <name>WorkspaceTool</name>
    <message>
        <source>Open Folder...</source>
        <translation>Ordner öffnen...</translation>
    </message>
    <message>
        <source>Quick Open...</source>
        <translation>Schnell öffnen...</translation>
    </message>
    <message>
        <source>Find in Folder...</source>
        <translation>Im Ordner suchen...</translation>
    </message>
    <message>
        <source>Replace in Folder...</source>
        <translation>Im Ordner ersetzen...</translation>
    </message>
    <message>
        <source>Undo Folder Changes</source>
        <translation>Ordneränderungen rückgängig machen</translation>
    </message>
    <message>
        <source>Forget Folder Changes</source>
        <translation>Ordneränderungen vergessen</translation>
    </message>
    <message>
        <source>; the way back could not be kept: %1</source>
        <translation>; der Weg zurück konnte nicht aufbewahrt werden: %1</translation>
    </message>
    <message numerus="yes">
        <source>Undo %1 of %2 (%n files)</source>
        <translation>
            <numerusform>%1 vom %2 rückgängig machen (%n Datei)</numerusform>
            <numerusform>%1 vom %2 rückgängig machen (%n Dateien)</numerusform>
        </translation>
    </message>
    <message>
        <source>No folder changes to undo</source>
        <translation>Keine Ordneränderungen zum Rückgängigmachen</translation>
    </message>
    <message>
        <source>; the open material&apos;s change taken back too</source>
        <translation>; die Änderung des geöffneten Materials ebenfalls zurückgenommen</translation>
    </message>
    <message>
        <source>; the change to %1 is not the last edit there (Edit, Undo takes it back)</source>
        <translation>; die Änderung an %1 ist dort nicht die letzte Bearbeitung (Bearbeiten, Rückgängig nimmt sie zurück)</translation>
    </message>
    <message>
        <source>Save Changes as Recipe...</source>
        <translation>Änderungen als Rezept speichern...</translation>
    </message>
    <message>
        <source>Open a folder of materials</source>
        <translation>Einen Ordner mit Materialien öffnen</translation>
    </message>
    <message>
        <source>Replace in Folder</source>
        <translation>Im Ordner ersetzen</translation>
    </message>
    <message numerus="yes">
        <source>Replaced in %n files</source>
        <translation>
            <numerusform>In %n Datei ersetzt</numerusform>
            <numerusform>In %n Dateien ersetzt</numerusform>
        </translation>
    </message>
    <message>
        <source>; the open material changed in the editor (Edit, Undo takes it back)</source>
        <translation>; das geöffnete Material wurde im Editor geändert (Bearbeiten, Rückgängig nimmt es zurück)</translation>
    </message>
    <message>
        <source>; not written: %1</source>
        <translation>; nicht geschrieben: %1</translation>
    </message>
    <message numerus="yes">
        <source>Restored %n files</source>
        <translation>
            <numerusform>%n Datei wiederhergestellt</numerusform>
            <numerusform>%n Dateien wiederhergestellt</numerusform>
        </translation>
    </message>
    <message>
        <source>; changed on disk since, left as they are: %1</source>
        <translation>; seitdem auf der Platte geändert, unverändert gelassen: %1</translation>
    </message>
    <message>
        <source>; could not be restored: %1</source>
        <translation>; nicht wiederherstellbar: %1</translation>
    </message>
    <message>
        <source>No material is open</source>
        <translation>Kein Material ist geöffnet</translation>
    </message>
    <message>
        <source>Save Changes as Recipe</source>
        <translation>Änderungen als Rezept speichern</translation>
    </message>
    <message>
        <source>Recipes (*.json)</source>
        <translation>Rezepte (*.json)</translation>
    </message>
    <message>
        <source>Apply Recipe...</source>
        <translation>Rezept anwenden...</translation>
    </message>
    <message>
        <source>Recipe not loaded: %1</source>
        <translation>Rezept nicht geladen: %1</translation>
    </message>
    <message numerus="yes">
        <source>%1 (%n steps)</source>
        <translation>
            <numerusform>%1 (%n Schritt)</numerusform>
            <numerusform>%1 (%n Schritte)</numerusform>
        </translation>
    </message>
    <message>
        <source>Apply recipe &apos;%1&apos;</source>
        <translation>Rezept „%1“ anwenden</translation>
    </message>
    <message numerus="yes">
        <source>Recipe applied to %n files</source>
        <translation>
            <numerusform>Rezept auf %n Datei angewendet</numerusform>
            <numerusform>Rezept auf %n Dateien angewendet</numerusform>
        </translation>
    </message>
    <message>
        <source>Apply Recipe</source>
        <translation>Rezept anwenden</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
</context>
<context>
    <name>QGnomeTheme</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>TemplatesDialog</name>
    <message>
        <source>Rename...</source>
        <translation>Umbenennen...</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Templates</source>
        <translation>Vorlagen</translation>
    </message>
    <message>
        <source>Kept in %1</source>
        <translation>Gespeichert in %1</translation>
    </message>
    <message>
        <source>%1 - cannot be read: %2</source>
        <translation>%1 - nicht lesbar: %2</translation>
    </message>
    <message>
        <source>%1 - material, %2</source>
        <translation>%1 - Material, %2</translation>
    </message>
    <message>
        <source>%1 - element, %2</source>
        <translation>%1 - Element, %2</translation>
    </message>
    <message>
        <source>Rename template</source>
        <translation>Vorlage umbenennen</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>Neuer Name:</translation>
    </message>
    <message>
        <source>Delete template</source>
        <translation>Vorlage löschen</translation>
    </message>
    <message>
        <source>Delete the template &apos;%1&apos;?</source>
        <translation>Die Vorlage &apos;%1&apos; löschen?</translation>
    </message>
</context>
<context>
    <name>TemplateStore</name>
    <message>
        <source>A template needs a name.</source>
        <translation>Eine Vorlage braucht einen Namen.</translation>
    </message>
    <message>
        <source>A template&apos;s name has at most %1 characters.</source>
        <translation>Der Name einer Vorlage hat höchstens %1 Zeichen.</translation>
    </message>
    <message>
        <source>A template&apos;s name neither starts nor ends with a blank.</source>
        <translation>Der Name einer Vorlage beginnt und endet nicht mit einem Leerzeichen.</translation>
    </message>
    <message>
        <source>A template&apos;s name does not end with a dot.</source>
        <translation>Der Name einer Vorlage endet nicht mit einem Punkt.</translation>
    </message>
    <message>
        <source>A template&apos;s name holds no control characters.</source>
        <translation>Der Name einer Vorlage enthält keine Steuerzeichen.</translation>
    </message>
    <message>
        <source>A template&apos;s name holds none of / \ : * ? &quot; &lt; &gt; |.</source>
        <translation>Der Name einer Vorlage enthält keines der Zeichen / \ : * ? &quot; &lt; &gt; |.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is the name of a device on Windows.</source>
        <translation>&apos;%1&apos; ist unter Windows der Name eines Geräts.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is the name of a generic template.</source>
        <translation>&apos;%1&apos; ist der Name einer allgemeinen Vorlage.</translation>
    </message>
    <message>
        <source>An element template holds one element; this file holds %1.</source>
        <translation>Eine Elementvorlage enthält ein Element; diese Datei enthält %1.</translation>
    </message>
    <message>
        <source>There is a template named &apos;%1&apos; already.</source>
        <translation>Es gibt bereits eine Vorlage namens &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>The template folder %1 cannot be made.</source>
        <translation>Der Vorlagenordner %1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The material has no element %1.</source>
        <translation>Das Material hat kein Element %1.</translation>
    </message>
    <message>
        <source>There is no template named &apos;%1&apos;.</source>
        <translation>Es gibt keine Vorlage namens &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>The template &apos;%1&apos; cannot be renamed.</source>
        <translation>Die Vorlage &apos;%1&apos; kann nicht umbenannt werden.</translation>
    </message>
    <message>
        <source>The template &apos;%1&apos; cannot be removed.</source>
        <translation>Die Vorlage &apos;%1&apos; kann nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>There is no material template named &apos;%1&apos; (generic: %2).</source>
        <translation>Es gibt keine Materialvorlage namens &apos;%1&apos; (allgemein: %2).</translation>
    </message>
</context>
<context>
    <name>NodeSwatches</name>
    <message>
        <source>not previewed: the switching; the first colour is shown</source>
        <translation>nicht in der Vorschau: das Umschalten; die erste Farbe wird gezeigt</translation>
    </message>
    <message>
        <source>not previewed: it needs the game&apos;s camera</source>
        <translation>nicht in der Vorschau: braucht die Kamera des Spiels</translation>
    </message>
    <message>
        <source>not previewed: it needs the game&apos;s environment</source>
        <translation>nicht in der Vorschau: braucht die Umgebung des Spiels</translation>
    </message>
    <message>
        <source>not previewed: its class is not known</source>
        <translation>nicht in der Vorschau: die Klasse ist unbekannt</translation>
    </message>
</context>
<context>
    <name>OpenFailure</name>
    <message>
        <source>This is not a material file (it does not begin with a material header).</source>
        <translation>Dies ist keine Materialdatei (sie beginnt nicht mit einem Material-Kopf).</translation>
    </message>
    <message>
        <source>The file ends after %1 of the %2 bytes it announces.</source>
        <translation>Die Datei endet nach %1 der %2 Bytes, die sie ankündigt.</translation>
    </message>
</context>
<context>
    <name>PreviewShader</name>
    <message>
        <source>%1: colour component %2 is unknown, the value is taken whole</source>
        <translation>%1: Farbkomponente %2 ist unbekannt, der Wert wird ganz genommen</translation>
    </message>
    <message>
        <source>%1: colour modifier %2 is unknown and left out</source>
        <translation>%1: Farbmodifikator %2 ist unbekannt und wird weggelassen</translation>
    </message>
    <message>
        <source>%1 names no element (%2); a neutral value stands in</source>
        <translation>%1 nennt kein Element (%2); ein neutraler Wert steht dafür</translation>
    </message>
    <message>
        <source>%1 closes a cycle through %2; a neutral value stands in</source>
        <translation>%1 schließt einen Kreis über %2; ein neutraler Wert steht dafür</translation>
    </message>
    <message>
        <source>not previewed: %1; the mesh&apos;s coordinates stand in</source>
        <translation>nicht in der Vorschau: %1; die Koordinaten des Modells stehen dafür</translation>
    </message>
    <message>
        <source>not previewed: %1; white stands in</source>
        <translation>nicht in der Vorschau: %1; Weiß steht dafür</translation>
    </message>
    <message>
        <source>not previewed: the switching of eCColorSrcConstantSwitch; its first colour is shown</source>
        <translation>nicht in der Vorschau: das Umschalten von eCColorSrcConstantSwitch; seine erste Farbe wird gezeigt</translation>
    </message>
    <message>
        <source>eCColorSrcCombiner: combiner type %1 is unknown; its first input is shown</source>
        <translation>eCColorSrcCombiner: Kombinationsart %1 ist unbekannt; sein erster Eingang wird gezeigt</translation>
    </message>
    <message>
        <source>not previewed: %1 (needs the game&apos;s camera or environment); white stands in</source>
        <translation>nicht in der Vorschau: %1 (braucht die Kamera oder Umgebung des Spiels); Weiß steht dafür</translation>
    </message>
    <message>
        <source>eCColorSrcConstantAnimation: only the first 64 colours are shown</source>
        <translation>eCColorSrcConstantAnimation: nur die ersten 64 Farben werden gezeigt</translation>
    </message>
    <message>
        <source>blend mode %1 is unknown; drawn as Normal</source>
        <translation>Mischmodus %1 ist unbekannt; gezeichnet als Normal</translation>
    </message>
    <message>
        <source>the file holds no shader; a grey material is shown</source>
        <translation>die Datei enthält keinen Shader; ein graues Material wird gezeigt</translation>
    </message>
    <message>
        <source>not previewed: the sky dome&apos;s absorption; its clouds are shown as the colour</source>
        <translation>nicht in der Vorschau: die Absorption der Himmelskuppel; ihre Wolken werden als Farbe gezeigt</translation>
    </message>
    <message>
        <source>not previewed: distortion</source>
        <translation>nicht in der Vorschau: Verzerrung</translation>
    </message>
</context>
<context>
    <name>PreviewScene</name>
    <message>
        <source>the shader code could not be written to %1</source>
        <translation>der Shader-Code konnte nicht nach %1 geschrieben werden</translation>
    </message>
    <message>
        <source>the material could not be made: </source>
        <translation>das Material konnte nicht erstellt werden: </translation>
    </message>
</context>
<context>
    <name>InspectorDock</name>
    <message>
        <source>Inspector</source>
        <translation>Inspektor</translation>
    </message>
    <message>
        <source>Filter by name</source>
        <translation>Nach Namen filtern</translation>
    </message>
    <message>
        <source>Show all fields</source>
        <translation>Alle Felder zeigen</translation>
    </message>
    <message>
        <source>Also show versions, reserved fields, sizes, counts, class names, tokens and layouts</source>
        <translation>Auch Versionen, reservierte Felder, Größen, Anzahlen, Klassennamen, Tokens und Layouts zeigen</translation>
    </message>
    <message>
        <source>No material is open.</source>
        <translation>Kein Material ist geöffnet.</translation>
    </message>
    <message>
        <source>Material: its properties, then the shader&apos;s settings</source>
        <translation>Material: seine Eigenschaften, dann die Einstellungen des Shaders</translation>
    </message>
    <message>
        <source>Element %1: %2</source>
        <translation>Element %1: %2</translation>
    </message>
    <message>
        <source>%1 elements: the settings they share</source>
        <translation>%1 Elemente: ihre gemeinsamen Einstellungen</translation>
    </message>
    <message>
        <source>These rows cannot be read.</source>
        <translation>Diese Zeilen können nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Choose a colour</source>
        <translation>Farbe wählen</translation>
    </message>
    <message>
        <source>A colour as #RRGGBB or as red, green, blue (1 is full)</source>
        <translation>Eine Farbe als #RRGGBB oder als Rot, Grün, Blau (1 ist voll)</translation>
    </message>
    <message>
        <source>Colour of &apos;%1&apos;</source>
        <translation>Farbe von &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Choose a texture file</source>
        <translation>Texturdatei wählen</translation>
    </message>
    <message>
        <source>Texture of &apos;%1&apos;</source>
        <translation>Textur von &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Textures (*.dds *.png *.jpg *.tga);;All files (*)</source>
        <translation>Texturen (*.dds *.png *.jpg *.tga);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Inputs</source>
        <translation>Eingänge</translation>
    </message>
    <message>
        <source>Go to the element that feeds &apos;%1&apos;</source>
        <translation>Zum Element, das &apos;%1&apos; speist</translation>
    </message>
    <message>
        <source>(names no element)</source>
        <translation>(nennt kein Element)</translation>
    </message>
    <message>
        <source>(nothing)</source>
        <translation>(nichts)</translation>
    </message>
    <message>
        <source>Mixed</source>
        <translation>Gemischt</translation>
    </message>
    <message>
        <source>%1 (mixed)</source>
        <translation>%1 (gemischt)</translation>
    </message>
    <message>
        <source>Not a colour: type #RRGGBB or red, green, blue</source>
        <translation>Keine Farbe: #RRGGBB oder Rot, Grün, Blau eingeben</translation>
    </message>
    <message>
        <source>Not a GUID: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}</source>
        <translation>Keine GUID: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}</translation>
    </message>
    <message>
        <source>Change &apos;%1&apos; of %2 elements</source>
        <translation>Änderung &apos;%1&apos; von %2 Elementen</translation>
    </message>
    <message>
        <source>Change &apos;%1&apos;</source>
        <translation>Änderung &apos;%1&apos;</translation>
    </message>
</context>
</TS>
